#include "storage/SystemFileInterface.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace storage {
namespace {

[[noreturn]] void Fail(const std::string& what, const std::string& path, int error) {
    throw std::system_error(error, std::generic_category(), what + " \"" + path + "\"");
}

// Closes on every path out, so a throw leaks no descriptor.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // Closes now, reporting an error that a deferred write-back may only
    // show here.
    int Close() {
        const int result = ::close(fd_);
        fd_ = -1;
        return result;
    }

  private:
    int fd_;
};

std::string DirectoryOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

void SystemFileInterface::WriteBytes(const std::string& filePath, const std::vector<uint8_t>& bytes) {
    const std::string temporary = TemporaryPath(filePath);
    Descriptor out(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (out.get() < 0)
        Fail("Could not create", temporary, errno);

    const auto failAndRemove = [&](const char* what, const std::string& path) {
        const int error = errno;
        ::unlink(temporary.c_str());
        Fail(what, path, error);
    };
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(out.get(), bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            failAndRemove("Could not write", temporary);
        }
        written += static_cast<size_t>(n);
    }
    if (::fsync(out.get()) != 0 || out.Close() != 0)
        failAndRemove("Could not flush", temporary);
    if (::rename(temporary.c_str(), filePath.c_str()) != 0)
        failAndRemove("Could not replace", filePath);

    // Makes the rename itself survive a power cut. The new content is already
    // in place for every reader, so a failure here is not worth reporting.
    const int dir = ::open(DirectoryOf(filePath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

std::vector<uint8_t> SystemFileInterface::ReadBytes(const std::string& filePath) {
    Descriptor in(::open(filePath.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0) {
        if (errno == ENOENT)
            return {};
        Fail("Could not open", filePath, errno);
    }
    struct stat info {};
    if (::fstat(in.get(), &info) != 0)
        Fail("Could not read", filePath, errno);
    if (!S_ISREG(info.st_mode))
        Fail("Cannot read the non-regular file", filePath, EINVAL);

    std::vector<uint8_t> bytes(static_cast<size_t>(info.st_size));
    size_t filled = 0;
    for (;;) {
        if (filled == bytes.size())
            bytes.resize(bytes.size() + 4096);  // the file grew since fstat
        const ssize_t n = ::read(in.get(), bytes.data() + filled, bytes.size() - filled);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            Fail("Could not read", filePath, errno);
        }
        if (n == 0)
            break;
        filled += static_cast<size_t>(n);
    }
    bytes.resize(filled);
    return bytes;
}

}  // namespace storage
