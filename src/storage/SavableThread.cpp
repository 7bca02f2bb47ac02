/*
 * Loads a store from its file and writes it back, either on request or from a worker thread that
 * polls the container's change counter. Both kinds of write go through WriteSnapshot, which throws
 * on failure; WriteFile turns that into a result for its caller, while WritePass turns it into a
 * retry. The worker compares the counter with the value it last wrote, and a failure resets that
 * value so that the next pass tries again. One atomic flag starts and stops the loop, and the
 * destructor calls Dispose so that the worker does not outlive the object.
 */
#include "storage/SavableThread.h"

#include <exception>
#include <system_error>
#include <utility>

#include "engine/core/Guard.h"
#include "engine/core/Log.h"
#include "storage/SavableFormat.h"
#include "storage/SystemFileInterface.h"

namespace storage {

SavableThread::SavableThread(SavableContext context, std::shared_ptr<IFileInterface> file,
                             ISavableContainer& container, std::chrono::milliseconds pass)
    : _file(file ? std::move(file) : std::make_shared<SystemFileInterface>()),
      _context(std::move(context)),
      _container(container),
      _pass(pass) {}

SavableThread::~SavableThread() {
    Dispose();
}

storage::DataSource& SavableThread::ReadFile(storage::DataSource& dataSource) {
    const std::string& path = _context.SourceFilePath;
    std::vector<uint8_t> bytes;
    _unreadable = false;
    try {
        // A failed read goes on with no bytes, which decode as a clean empty store, so the damage
        // branch below and its copy are skipped.
        bytes = _file->ReadBytes(path);
    } catch (const std::exception& e) {
        engine::Log::Error("Save file \"{}\" could not be read ({}); the store starts empty", path, e.what());
        _unreadable = true;
        bytes.clear();
    }

    ReadReport report;
    DecodeDataSource(bytes, dataSource, report);
    if (report.Clean())
        return dataSource;

    const std::string copy = path + ".damaged";
    try {
        _file->WriteBytes(copy, bytes);
        engine::Log::Warning("Save file \"{}\" is damaged: {}. Its bytes are kept as \"{}\"", path,
                             report.Detail, copy);
    } catch (const std::exception& e) {
        engine::Log::Warning("Save file \"{}\" is damaged: {}. Its bytes could not be kept ({})", path,
                             report.Detail, e.what());
    }
    return dataSource;
}

void SavableThread::WriteSnapshot() {
    std::lock_guard lock(_writeMutex);
    const std::vector<uint8_t> bytes = EncodeDataSource(_container.DataSource());
    _file->WriteBytes(_context.SourceFilePath, bytes);
}

// Leaves _currentSaveTime alone, so a running worker still counts these changes as unwritten and
// writes the store again on its next pass.
bool SavableThread::WriteFile() {
    const std::string& path = _context.SourceFilePath;
    return engine::Guard([&] { WriteSnapshot(); },
                         [&] { return fmt::format("Could not write save file \"{}\"", path); },
                         fmt::format("Could not write save file \"{}\": unknown error", path));
}

void SavableThread::StartAutoSave() {
    if (_isAutoSave.load()) {
        engine::Log::Warning("Thread is already started");
        return;
    }
    // A stopped worker has ended (Dispose joins it), so its thread object can
    // be replaced.
    if (_worker.joinable())
        _worker.join();
    // Set before the thread exists: the worker tests the flag first and would fall out of its loop
    // if it still read false.
    _isAutoSave.store(true);
    try {
        _worker = std::thread(&SavableThread::AutoSave, this);
    } catch (const std::system_error& e) {
        _isAutoSave.store(false);
        engine::Log::Error("Could not start the auto-save of \"{}\": {}", _context.SourceFilePath, e.what());
    }
}

void SavableThread::Dispose() {
    {
        std::lock_guard lock(_wakeMutex);
        // Changed under the mutex that the worker holds from testing the flag until it sleeps.
        // Otherwise the notification could fall into that gap and the worker would sleep out its
        // whole pass.
        _isAutoSave.store(false);
    }
    _wake.notify_all();
    if (_worker.joinable() && _worker.get_id() != std::this_thread::get_id())
        _worker.join();
}

void SavableThread::WritePass(uint64_t savedTimes) {
    std::string reason;
    // An exception leaving the thread function would end the process, so failures become a text
    // here.
    try {
        WriteSnapshot();
    } catch (const std::exception& e) {
        reason = e.what();
    } catch (...) {
        reason = "unknown error";
    }

    if (reason.empty()) {
        _currentSaveTime.store(savedTimes);
        if (_failing)
            engine::Log::Info("Save file \"{}\" written again", _context.SourceFilePath);
        _failing = false;
        return;
    }
    // 0 is below any counter that asks for a write, so the next pass retries.
    _currentSaveTime.store(0);
    if (!_failing)
        engine::Log::Error("Could not write save file \"{}\": {}; retrying every {} ms",
                           _context.SourceFilePath, reason, _pass.count());
    _failing = true;
}

void SavableThread::AutoSave() {
    std::unique_lock lock(_wakeMutex);
    while (_isAutoSave.load()) {
        // Released during the write, so that Dispose can set the flag without waiting for the
        // disk.
        lock.unlock();
        // The counter is read before the snapshot: a change completing during
        // the write raises it past n and is written by a later pass.
        const uint64_t n = _container.SavedTimes();
        if (n > _currentSaveTime.load())
            WritePass(n);
        lock.lock();
        _wake.wait_for(lock, _pass, [this] { return !_isAutoSave.load(); });
    }
    lock.unlock();
    // Stopped: changes made since the last write would otherwise be lost.
    const uint64_t n = _container.SavedTimes();
    if (n > _currentSaveTime.load())
        WritePass(n);
}

}  // namespace storage
