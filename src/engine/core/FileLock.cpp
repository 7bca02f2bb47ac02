/*
 * Takes an exclusive flock on a regular file and ties it to an object that owns the descriptor.
 * Acquire opens, checks and locks; a move hands the descriptor over, and -1 marks an object that
 * holds nothing.
 */
#include "engine/core/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "engine/core/FileRead.h"

namespace engine {

Result<FileLock> FileLock::Acquire(const std::filesystem::path& path, Wait wait) {
    // Not through a link, and never waiting on a FIFO someone put there.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (fd < 0)
        return FileFailure("cannot open the lock file", path, errno);
    // Owns the descriptor from here on, so every failure return below closes it.
    FileLock lock(fd);
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return FileFailure("cannot open the lock file", path, errno);
    if (!S_ISREG(info.st_mode))
        return Error{fmt::format("cannot lock \"{}\": not a regular file", path.string()),
                     std::make_error_code(std::errc::invalid_argument)};
    const int operation = LOCK_EX | (wait == Wait::No ? LOCK_NB : 0);
    // A signal can interrupt a waiting flock with EINTR; the loop then asks again.
    for (;;) {
        if (::flock(fd, operation) == 0)
            return lock;
        if (errno == EINTR)
            continue;
        if (errno == EWOULDBLOCK)
            return Error{fmt::format("\"{}\" is locked by another process", path.string()),
                         std::make_error_code(std::errc::device_or_resource_busy)};
        return FileFailure("cannot lock", path, errno);
    }
}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    // Without this test, self-assignment would close the descriptor and drop the lock it is meant
    // to keep.
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

FileLock::~FileLock() {
    if (fd_ >= 0)
        ::close(fd_);  // closing the last descriptor of the open releases the lock
}

}  // namespace engine
