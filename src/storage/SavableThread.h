#pragma once
// Reader, writer and auto-save worker of one store's file.
//
// The worker wakes every pass (100 ms unless told otherwise), and when the
// container's change counter has moved since the last successful write it
// takes a snapshot and writes the whole store: any number of changes within
// one pass cost one write. A failed write is logged (once per run of
// failures) and retried on every pass until one succeeds.
//
// Dispose stops the worker: it wakes at once, writes a last time if changes
// are still unwritten, and ends; Dispose waits for that. The worker holds
// the container's lock only while it copies the content, never while it
// writes, so the owner's thread waits for the disk only in Dispose.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "storage/DataSource.h"
#include "storage/IFileInterface.h"
#include "storage/ISavableContainer.h"
#include "storage/SavableContext.h"

namespace storage {

class SavableThread {
  public:
    static constexpr std::chrono::milliseconds DefaultPass{100};

    // `container` must outlive this object, or at least its Dispose. A null
    // `file` means the real file system.
    SavableThread(SavableContext context, std::shared_ptr<IFileInterface> file, ISavableContainer& container,
                  std::chrono::milliseconds pass = DefaultPass);
    ~SavableThread();
    SavableThread(const SavableThread&) = delete;
    SavableThread& operator=(const SavableThread&) = delete;

    // Fills `dataSource` from the file and returns it. A missing or empty
    // file gives seven empty sections. A damaged file gives what could be
    // read, a warning naming the file, and a copy of its bytes as
    // "<file>.damaged" (the next write replaces the file itself). A file that
    // exists but cannot be read gives empty sections, an error, and
    // IsFileUnreadable().
    storage::DataSource& ReadFile(storage::DataSource& dataSource);
    // The last ReadFile found a file it could not read.
    bool IsFileUnreadable() const { return _unreadable; }

    // Starts the worker; a second call while it runs only warns.
    void StartAutoSave();
    // Stops the worker (see above). Safe to call more than once.
    void Dispose();
    // Writes the store once, now, on the calling thread. False when it failed
    // (the reason is logged).
    bool WriteFile();

    bool IsAutoSave() const { return _isAutoSave.load(); }
    // Counter value of the last successful write by the worker (0 after a
    // failed one).
    uint64_t CurrentSaveTime() const { return _currentSaveTime.load(); }
    const SavableContext& Context() const { return _context; }

  private:
    void AutoSave();
    // One write by the worker, with its bookkeeping.
    void WritePass(uint64_t savedTimes);
    // Snapshot, encode and write; throws on failure.
    void WriteSnapshot();

    std::shared_ptr<IFileInterface> _file;
    SavableContext _context;
    ISavableContainer& _container;
    std::atomic<uint64_t> _currentSaveTime{0};
    std::atomic<bool> _isAutoSave{false};
    bool _unreadable = false;

    std::chrono::milliseconds _pass;
    // One write at a time (they share the temporary file), each with a
    // snapshot taken under it, so writes land in snapshot order.
    std::mutex _writeMutex;
    std::mutex _wakeMutex;  // guards the sleep, so Dispose's wake-up is never missed
    std::condition_variable _wake;
    bool _failing = false;  // worker only: the last write failed and was logged
    std::thread _worker;
};

}  // namespace storage
