#pragma once
// A typed id-to-value store: seven sections (see DataSource), each mapping
// 16-bit ids to values of one type, held in memory and mirrored in one file
// by the auto-save worker of its SavableThread. Reads never touch the file.
//
// Save and Delete raise the change counter SavedTimes once the change is
// complete (Delete even when the id was absent, which costs one rewrite of
// the unchanged store). Get returns the stored value, or stores and returns
// the default without raising the counter, so a default reaches the file
// only with the next write that some change causes.
//
// A section holds at most 65,535 entries. A new id beyond that is refused
// with an error log: the store is left as it was, the counter does not move,
// and Get returns the default without storing it.
//
// Threads: the operations are for one thread (in practice the main thread).
// The worker reads concurrently; every change is made under the store's lock,
// which the worker holds only while it copies the content, never while it
// writes the file.
//
// Construction reads the file (missing or empty: an empty store; damaged:
// what could be read, with a warning and a copy of the damaged bytes) and
// starts the worker. A file that exists but cannot be read leaves the store
// empty and the worker stopped, so that file is not overwritten. Dispose (or
// destruction) stops the worker after a last write of unwritten changes.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "storage/DataSource.h"
#include "storage/IFileInterface.h"
#include "storage/ISavableContainer.h"
#include "storage/IdIndex.h"
#include "storage/SavableContext.h"
#include "storage/SavableThread.h"

namespace storage {

class SavableAPI final : public ISavableContainer {
  public:
    // A null `file` means the real file system. `autoSavePass` is the
    // worker's period.
    SavableAPI(SavableContext context, std::shared_ptr<IFileInterface> file,
               std::chrono::milliseconds autoSavePass = SavableThread::DefaultPass);
    ~SavableAPI() override;
    SavableAPI(const SavableAPI&) = delete;
    SavableAPI& operator=(const SavableAPI&) = delete;

    uint64_t SavedTimes() const override { return _savedTimes.load(std::memory_order_acquire); }
    storage::DataSource DataSource() const override;
    void Dispose();
    bool IsAutoSave() const { return _savable.IsAutoSave(); }

    // The String section's id array itself, not a copy: it follows later
    // changes, and is valid as long as the store. Owner's thread only.
    const std::vector<uint16_t>& GetAllIdsOfString() const { return _data.StringIds; }

    void SaveInt(uint16_t id, int32_t value);
    void DeleteInt(uint16_t id);
    int32_t GetInt(uint16_t id, int32_t defaultValue);

    void SaveUInt(uint16_t id, uint32_t value);
    void DeleteUInt(uint16_t id);
    uint32_t GetUInt(uint16_t id, uint32_t defaultValue);

    void SaveLong(uint16_t id, int64_t value);
    void DeleteLong(uint16_t id);
    int64_t GetLong(uint16_t id, int64_t defaultValue);

    void SaveULong(uint16_t id, uint64_t value);
    void DeleteULong(uint16_t id);
    uint64_t GetULong(uint16_t id, uint64_t defaultValue);

    void SaveFloat(uint16_t id, float value);
    void DeleteFloat(uint16_t id);
    // The stored 32-bit value widened: a stored 0.1f reads 0.10000000149011612.
    double GetFloat(uint16_t id, float defaultValue);

    void SaveDouble(uint16_t id, double value);
    void DeleteDouble(uint16_t id);
    double GetDouble(uint16_t id, double defaultValue);

    void SaveString(uint16_t id, std::string value);
    void DeleteString(uint16_t id);
    std::string GetString(uint16_t id, std::string defaultValue);

  private:
    template <typename T>
    struct SectionRef {
        Section section;
        uint16_t& count;
        std::vector<uint16_t>& ids;
        std::vector<T>& values;
        IdIndex& index;
    };
    // The section whose values are of type T: each type names one section.
    template <typename T>
    SectionRef<T> SectionOf();

    template <typename T>
    void Save(uint16_t id, T value);
    template <typename T>
    void Delete(uint16_t id);
    template <typename T>
    T Get(uint16_t id, T defaultValue);

    SavableThread _savable;
    std::atomic<uint64_t> _savedTimes{0};
    storage::DataSource _data;
    IdIndex _indices[AllSections.size()];
    mutable std::mutex _mutex;  // guards _data against the worker's copy
};

}  // namespace storage
