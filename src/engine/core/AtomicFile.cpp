/*
 * Replaces a file by writing a temporary beside it, syncing that and renaming it over the target,
 * so the old content stays until the new is complete. The system calls go through AtomicFileOps,
 * which a ScopedAtomicFileOps can swap for the whole process. Steps report an errno value, with 0
 * for success.
 */
#include "engine/core/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string_view>

#include <fmt/format.h>

#include "engine/core/FileRead.h"

namespace engine {

// Loops because write may take fewer bytes than asked: of 10 bytes it may accept 4, and the next
// call offers the other 6. An interrupted call is repeated.
int WriteFully(int fd, const void* data, size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return 0;
}

namespace {

class SystemFileOps final : public AtomicFileOps {
  public:
    int Create(const std::filesystem::path& path, int& fd) override {
        // O_EXCL makes an existing name fail with EEXIST, which WriteFileAtomically answers with
        // another name.
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        return fd < 0 ? errno : 0;
    }
    int Write(int fd, const void* data, size_t size) override { return WriteFully(fd, data, size); }
    int Sync(int fd) override { return ::fsync(fd) == 0 ? 0 : errno; }
    int Close(int fd) override { return ::close(fd) == 0 ? 0 : errno; }
    int Rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
        return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
    }
    void Remove(const std::filesystem::path& path) override { std::remove(path.c_str()); }
    void SyncFolder(const std::filesystem::path& dir) override {
        // A bare file name has an empty parent path, which means the current folder. Failure goes
        // unreported, as the file has already been replaced.
        const int dirFd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dirFd >= 0) {
            ::fsync(dirFd);
            ::close(dirFd);
        }
    }
};

std::atomic<AtomicFileOps*> g_ops{nullptr};
// Tells the temporaries of one process apart; with the pid in the name,
// apart from every other process's too.
std::atomic<uint64_t> g_temporaries{0};

std::filesystem::path TemporaryName(const std::filesystem::path& target) {
    // The temporary stays in the target's folder because rename does not work across file systems.
    // An example is "prefs.json.tmp.1234.0"; IsTemporaryOf must match this pattern.
    std::filesystem::path temp = target;
    temp += fmt::format(".tmp.{}.{}", ::getpid(), g_temporaries.fetch_add(1));
    return temp;
}

bool AllDigits(std::string_view s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

AtomicFileOps& Ops() {
    AtomicFileOps* ops = g_ops.load();
    return ops ? *ops : AtomicFileOps::System();
}

}  // namespace

AtomicFileOps& AtomicFileOps::System() {
    static SystemFileOps ops;
    return ops;
}

// The previous operations are kept and put back on destruction, so scopes may nest if they end in
// reverse order. `ops` must outlive the scope.
ScopedAtomicFileOps::ScopedAtomicFileOps(AtomicFileOps& ops) : previous_(g_ops.exchange(&ops)) {}

ScopedAtomicFileOps::~ScopedAtomicFileOps() {
    g_ops.store(previous_);
}

// Follows at most 40 links; a longer chain, or a circle, gives back the original path. A link to a
// missing file yields that missing path.
std::filesystem::path WriteTargetOf(const std::filesystem::path& path) {
    std::filesystem::path target = path;
    for (int links = 0; links < 40; ++links) {
        std::error_code ec;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(target, ec)) || ec)
            return target;
        const std::filesystem::path next = std::filesystem::read_symlink(target, ec);
        if (ec)
            return path;
        // A relative link counts from the folder holding the link, not from the current one.
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    return path;
}

bool IsTemporaryOf(const std::string& name, const std::string& fileName) {
    const std::string prefix = fileName + ".tmp.";
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    const std::string_view rest = std::string_view(name).substr(prefix.size());
    const size_t dot = rest.find('.');
    // For "prefs.json", "prefs.json.tmp.1234.0" matches, while "prefs.json.tmp.old" has no second
    // dot and "prefs.json.tmp.1.2.3" leaves "2.3", which is not all digits.
    return dot != std::string_view::npos && AllDigits(rest.substr(0, dot)) && AllDigits(rest.substr(dot + 1));
}

Status WriteFileAtomically(const std::filesystem::path& requested, const void* data, size_t size,
                           MissingFolders folders) {
    AtomicFileOps& ops = Ops();
    // Through a link to what it names: replacing the link itself would cut
    // the player's own arrangement (a prefs file kept elsewhere) loose.
    const std::filesystem::path path = WriteTargetOf(requested);
    const std::filesystem::path dir = path.parent_path();
    std::error_code ec;
    if (!dir.empty() && folders == MissingFolders::Create)
        std::filesystem::create_directories(dir, ec);
    if (ec)
        return Error{fmt::format("cannot create folder \"{}\": {}", dir.string(), ec.message()), ec};
    std::filesystem::path temp;
    int fd = -1;
    for (int attempt = 0;; ++attempt) {
        temp = TemporaryName(path);
        const int cause = ops.Create(temp, fd);
        if (cause == 0)
            break;
        // A name left by a killed process that had this pid: take the next.
        if (cause != EEXIST || attempt == 100)
            return FileFailure("cannot create", temp, cause);
    }
    // Synced before the rename: otherwise a crash soon after could leave the
    // new name on a file whose bytes never reached the disk.
    int cause = size == 0 ? 0 : ops.Write(fd, data, size);
    if (cause == 0)
        cause = ops.Sync(fd);
    // Close runs even after a failed write or sync, so the descriptor is released, but the first
    // error is the one reported.
    if (const int closed = ops.Close(fd); cause == 0)
        cause = closed;
    if (cause != 0) {
        ops.Remove(temp);
        return FileFailure("cannot write", temp, cause);
    }
    // If the rename fails, the target keeps its old content and only the temporary is removed.
    if (const int renamed = ops.Rename(temp, path); renamed != 0) {
        ops.Remove(temp);
        return FileFailure("cannot replace", path, renamed);
    }
    // The rename itself is durable only once the folder is synced.
    ops.SyncFolder(dir);
    return {};
}

}  // namespace engine
