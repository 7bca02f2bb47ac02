#include "engine/core/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fmt/format.h>

namespace engine {
namespace {

// strerror's text, with the cause kept as the error's code.
Error SystemFailure(const char* step, const std::filesystem::path& path, int cause) {
    return Error{fmt::format("{} \"{}\": {}", step, path.string(), std::strerror(cause)),
                 std::error_code(cause, std::generic_category())};
}

}  // namespace

Status WriteFileAtomically(const std::filesystem::path& path, const void* data, size_t size,
                           MissingFolders folders) {
    const std::filesystem::path dir = path.parent_path();
    std::error_code ec;
    if (!dir.empty() && folders == MissingFolders::Create)
        std::filesystem::create_directories(dir, ec);
    if (ec)
        return Error{fmt::format("cannot create folder \"{}\": {}", dir.string(), ec.message()), ec};
    std::filesystem::path temp = path;
    temp += ".tmp";
    std::FILE* file = std::fopen(temp.c_str(), "wb");
    if (!file)
        return SystemFailure("cannot create", temp, errno);
    errno = 0;
    bool ok = (size == 0 || std::fwrite(data, 1, size, file) == size) && std::fflush(file) == 0 &&
              ::fsync(::fileno(file)) == 0;
    int cause = errno;
    if (std::fclose(file) != 0 && ok) {
        ok = false;
        cause = errno;
    }
    if (!ok) {
        std::remove(temp.c_str());
        if (!cause)
            return Error{fmt::format("cannot write \"{}\": write failed", temp.string()),
                         std::make_error_code(std::errc::io_error)};
        return SystemFailure("cannot write", temp, cause);
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        const int renameCause = errno;
        std::remove(temp.c_str());
        return SystemFailure("cannot replace", path, renameCause);
    }
    // The rename itself is durable only once the folder is synced.
    const int dirFd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return {};
}

}  // namespace engine
