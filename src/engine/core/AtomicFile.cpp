#include "engine/core/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fmt/format.h>

namespace engine {

bool WriteFileAtomically(const std::filesystem::path& path, const void* data, size_t size,
                         std::string& error) {
    const std::filesystem::path dir = path.parent_path();
    std::error_code ec;
    if (!dir.empty())
        std::filesystem::create_directories(dir, ec);
    if (ec) {
        error = fmt::format("cannot create folder \"{}\": {}", dir.string(), ec.message());
        return false;
    }
    std::filesystem::path temp = path;
    temp += ".tmp";
    std::FILE* file = std::fopen(temp.c_str(), "wb");
    if (!file) {
        error = fmt::format("cannot create \"{}\": {}", temp.string(), std::strerror(errno));
        return false;
    }
    errno = 0;
    bool ok = (size == 0 || std::fwrite(data, 1, size, file) == size) && std::fflush(file) == 0 &&
              ::fsync(::fileno(file)) == 0;
    int cause = errno;
    if (std::fclose(file) != 0 && ok) {
        ok = false;
        cause = errno;
    }
    if (!ok) {
        error = fmt::format("cannot write \"{}\": {}", temp.string(),
                            cause ? std::strerror(cause) : "write failed");
        std::remove(temp.c_str());
        return false;
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        error = fmt::format("cannot replace \"{}\": {}", path.string(), std::strerror(errno));
        std::remove(temp.c_str());
        return false;
    }
    // The rename itself is durable only once the folder is synced.
    const int dirFd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

}  // namespace engine
