#pragma once
// Whole-file writes that never leave a torn file: the bytes go to a
// temporary name beside the target, are flushed to disk and renamed over
// it, so a crash leaves the old file or the new one.
//
// Each write has a temporary of its own ("<file>.tmp.<pid>.<n>", created
// exclusively), so two writers of one file, in one process or two, never
// write into each other's bytes: the last rename wins whole. A target that
// is a symbolic link is written through it: the temporary goes beside the
// link's final target and replaces that file, and the link stays a link.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Result.h"

namespace engine {

// Writes all of `data` to an open descriptor, through short writes and
// interruptions. Returns 0, or the errno of the write that failed.
int WriteFully(int fd, const void* data, size_t size);

// What a write into a folder that does not exist does.
enum class MissingFolders {
    Create,  // makes them first
    Fail,    // fails like any other write ("cannot create ...: No such file or directory")
};

// Fails with a message naming the file and the cause; the target is then
// untouched and no temporary is left. Any thread.
Status WriteFileAtomically(const std::filesystem::path& path, const void* data, size_t size,
                           MissingFolders folders = MissingFolders::Create);
inline Status WriteFileAtomically(const std::filesystem::path& path, const std::vector<uint8_t>& bytes,
                                  MissingFolders folders = MissingFolders::Create) {
    return WriteFileAtomically(path, bytes.data(), bytes.size(), folders);
}
inline Status WriteFileAtomically(const std::filesystem::path& path, const std::string& text,
                                  MissingFolders folders = MissingFolders::Create) {
    return WriteFileAtomically(path, text.data(), text.size(), folders);
}

// The file a write of `path` replaces: `path` itself, or the final target
// of the symbolic links it names (relative links resolve from the folder of
// the link). A chain that does not end within 40 links is `path` itself.
std::filesystem::path WriteTargetOf(const std::filesystem::path& path);

// True for the names WriteFileAtomically gives its temporaries of a file
// named `fileName` ("<fileName>.tmp.<pid>.<n>"). A writer killed between
// create and rename leaves one behind; whoever owns the folder may remove
// them while no write of that file can be under way.
bool IsTemporaryOf(const std::string& name, const std::string& fileName);

// The file operations the atomic writer is made of, so that a test can
// record their order or make one of them fail. Each returns 0 or the errno
// value of its failure. The real file system is the default.
class AtomicFileOps {
  public:
    virtual ~AtomicFileOps() = default;
    // Creates `path` for writing; EEXIST when it exists already (the writer
    // then picks another name). `fd` is valid until Close.
    virtual int Create(const std::filesystem::path& path, int& fd) = 0;
    // Writes all of `size` bytes (a short write is retried, not an error).
    virtual int Write(int fd, const void* data, size_t size) = 0;
    virtual int Sync(int fd) = 0;
    virtual int Close(int fd) = 0;
    virtual int Rename(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
    virtual void Remove(const std::filesystem::path& path) = 0;
    // Makes a rename inside `dir` durable; best effort.
    virtual void SyncFolder(const std::filesystem::path& dir) = 0;

    static AtomicFileOps& System();
};

// Routes the atomic writer through `ops` from construction until
// destruction, then restores what was installed before. For tests: install
// it while no other thread writes.
class ScopedAtomicFileOps {
  public:
    explicit ScopedAtomicFileOps(AtomicFileOps& ops);
    ~ScopedAtomicFileOps();
    ScopedAtomicFileOps(const ScopedAtomicFileOps&) = delete;
    ScopedAtomicFileOps& operator=(const ScopedAtomicFileOps&) = delete;

  private:
    AtomicFileOps* previous_;
};

}  // namespace engine
