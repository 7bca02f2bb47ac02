#pragma once
// An exclusive advisory lock (flock) on a lock file, held from a successful
// Acquire until the object goes. It guards files that several processes
// may want to change (one data folder, one store file): every process that
// changes them takes the same lock first. The lock file is created when
// missing and never removed, since removing it would let two processes
// lock two different files of one name. The kernel drops the lock with the
// process, so a crash never leaves it taken.
#include <filesystem>

#include "engine/core/Result.h"

namespace engine {

class FileLock {
  public:
    enum class Wait {
        No,   // fail at once when another holder has it (code: resource busy)
        Yes,  // block until the other holder lets go
    };

    // Fails naming the file: it cannot be made or opened, is not a regular
    // file, or (Wait::No) is held by another open of it, in this process or
    // another.
    static Result<FileLock> Acquire(const std::filesystem::path& path, Wait wait);

    FileLock(FileLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    FileLock& operator=(FileLock&& other) noexcept;
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

  private:
    explicit FileLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

}  // namespace engine
