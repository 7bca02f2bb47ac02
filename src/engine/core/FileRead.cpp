#include "engine/core/FileRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace engine {

Error FileFailure(const char* step, const std::filesystem::path& path, int cause) {
    const std::error_code code(cause, std::generic_category());
    return Error{fmt::format("{} \"{}\": {}", step, path.string(), code.message()), code};
}

namespace {

// Closes on every way out.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0)
            ::close(fd);
    }
};

template <typename Bytes>
Result<Bytes> ReadWhole(const std::filesystem::path& path, MissingFile missing) {
    // Non-blocking only for the open itself: opening a FIFO for reading
    // would otherwise wait for a writer that may never come. The file is
    // refused below unless it is regular, where the flag has no effect.
    Descriptor in{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
    if (in.fd < 0) {
        if (errno == ENOENT && missing == MissingFile::Empty)
            return Bytes{};
        return FileFailure("cannot open", path, errno);
    }
    struct stat info {};
    if (::fstat(in.fd, &info) != 0)
        return FileFailure("cannot read", path, errno);
    if (!S_ISREG(info.st_mode))
        return Error{fmt::format("cannot read \"{}\": not a regular file", path.string()),
                     std::make_error_code(std::errc::invalid_argument)};

    Bytes bytes;
    // A byte beyond the size, so that the read which meets the end finds
    // room: growing the buffer there would double it and copy the file.
    bytes.resize(static_cast<size_t>(info.st_size) + 1);
    size_t filled = 0;
    for (;;) {
        if (filled == bytes.size())
            bytes.resize(bytes.size() + 4096);  // the file grew since fstat
        const ssize_t n = ::read(in.fd, bytes.data() + filled, bytes.size() - filled);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return FileFailure("cannot read", path, errno);
        }
        if (n == 0)
            break;
        filled += static_cast<size_t>(n);
    }
    bytes.resize(filled);
    return bytes;
}

}  // namespace

Result<std::string> ReadFile(const std::filesystem::path& path, MissingFile missing) {
    return ReadWhole<std::string>(path, missing);
}

Result<std::vector<uint8_t>> ReadFileBytes(const std::filesystem::path& path, MissingFile missing) {
    return ReadWhole<std::vector<uint8_t>>(path, missing);
}

}  // namespace engine
