/*
 * Routes the typed calls into three templates, Save, Delete and Get. These pick the section by
 * value type through SectionOf, then work on its count, ids, values and index under the lock. The
 * change counter links this side to the auto-save worker: Save and Delete raise it after a change,
 * and DataSource hands out the content as a copy. The order of life matters: the file is read
 * before the worker starts, and the worker is stopped before the members are destroyed.
 */
#include "storage/SavableAPI.h"

#include <utility>

#include "engine/core/Log.h"
#include "storage/SavableAPIUtils.h"

namespace storage {
namespace {

// Save and Get call this with the store's lock held, after the section has refused the id.
void LogFull(Section section, uint16_t id) {
    engine::Log::Error(
        "Savable store: the {} section already holds {} entries, the most it can; id {} was not stored",
        SectionName(section), SavableAPIUtils::MaxEntries, id);
}

}  // namespace

// _savable is the first member, so it receives *this before the data, the counter and the mutex
// are constructed. Its constructor may keep the reference but must not call back through it.
SavableAPI::SavableAPI(SavableContext context, std::shared_ptr<IFileInterface> file,
                       std::chrono::milliseconds autoSavePass)
    : _savable(std::move(context), std::move(file), *this, autoSavePass) {
    // The worker is not running yet: nothing else reads _data.
    _savable.ReadFile(_data);
    // Without the worker the store still serves reads and changes from memory for the rest of the
    // run.
    if (_savable.IsFileUnreadable()) {
        engine::Log::Error("Save file \"{}\" is left alone: the store is not saved in this run",
                           _savable.Context().SourceFilePath);
        return;
    }
    _savable.StartAutoSave();
}

// _savable is declared first and so destroyed last, after the data, the counter and the mutex.
// Stopping the worker therefore cannot be left to its destructor.
SavableAPI::~SavableAPI() {
    // Before any member goes: the worker reads _data and the counter.
    Dispose();
}

// An owner may call this early and the destructor then calls it again, so SavableThread::Dispose
// has to accept a second call.
void SavableAPI::Dispose() {
    _savable.Dispose();
}

storage::DataSource SavableAPI::DataSource() const {
    // The return value is copied before the lock is released, so no change can fall into the
    // middle of the snapshot.
    std::lock_guard lock(_mutex);
    return _data;
}

// Each specialization binds references, so work done through a SectionRef lands in _data itself.
// The number in _indices follows the section's place in AllSections; two types sharing one number
// would mix up their positions. The specializations must stand before the first use that would
// instantiate them.
template <>
SavableAPI::SectionRef<int32_t> SavableAPI::SectionOf<int32_t>() {
    return {Section::Int, _data.CountInts, _data.IntIds, _data.Ints, _indices[0]};
}
template <>
SavableAPI::SectionRef<uint32_t> SavableAPI::SectionOf<uint32_t>() {
    return {Section::UInt, _data.CountUInts, _data.UIntIds, _data.UInts, _indices[1]};
}
template <>
SavableAPI::SectionRef<int64_t> SavableAPI::SectionOf<int64_t>() {
    return {Section::Long, _data.CountLong, _data.LongIds, _data.Longs, _indices[2]};
}
template <>
SavableAPI::SectionRef<uint64_t> SavableAPI::SectionOf<uint64_t>() {
    return {Section::ULong, _data.CountULong, _data.ULongIds, _data.ULongs, _indices[3]};
}
template <>
SavableAPI::SectionRef<float> SavableAPI::SectionOf<float>() {
    return {Section::Float, _data.CountFloat, _data.FloatIds, _data.Floats, _indices[4]};
}
template <>
SavableAPI::SectionRef<double> SavableAPI::SectionOf<double>() {
    return {Section::Double, _data.CountDouble, _data.DoubleIds, _data.Doubles, _indices[5]};
}
template <>
SavableAPI::SectionRef<std::string> SavableAPI::SectionOf<std::string>() {
    return {Section::String, _data.CountString, _data.StringIds, _data.Strings, _indices[6]};
}

template <typename T>
void SavableAPI::Save(uint16_t id, T value) {
    // Only references are gathered here; the count and arrays are first touched once the lock is
    // held.
    auto s = SectionOf<T>();
    std::lock_guard lock(_mutex);
    if (SavableAPIUtils::Update(s.count, s.ids, s.values, id, std::move(value), &s.index) ==
        UpdateResult::Full) {
        LogFull(s.section, id);
        return;
    }
    // Raised only now that the change is complete (see ISavableContainer).
    _savedTimes.fetch_add(1, std::memory_order_release);
}

template <typename T>
void SavableAPI::Delete(uint16_t id) {
    auto s = SectionOf<T>();
    std::lock_guard lock(_mutex);
    SavableAPIUtils::Delete(s.ids, s.values, s.count, id, &s.index);
    // The release pairs with the acquire load in SavedTimes, so a thread that sees the new number
    // also sees the change behind it.
    _savedTimes.fetch_add(1, std::memory_order_release);
}

// A read that may write: an absent id is added with the default, which is why the lock is taken
// here too.
template <typename T>
T SavableAPI::Get(uint16_t id, T defaultValue) {
    auto s = SectionOf<T>();
    std::lock_guard lock(_mutex);
    // Starts as something other than Full, so the test below fires only when GetValue reports a
    // full section.
    UpdateResult result = UpdateResult::Overwritten;
    T value =
        SavableAPIUtils::GetValue(s.count, s.ids, s.values, id, std::move(defaultValue), &s.index, &result);
    if (result == UpdateResult::Full)
        LogFull(s.section, id);
    return value;
}

// In the wrappers from here on, the parameter type selects the section, as Save and Get deduce T
// from it. SaveInt and SaveLong with id 5 thus write two separate entries. Delete has no value to
// deduce from, so T is spelled out.
void SavableAPI::SaveInt(uint16_t id, int32_t value) {
    Save(id, value);
}
void SavableAPI::DeleteInt(uint16_t id) {
    Delete<int32_t>(id);
}
int32_t SavableAPI::GetInt(uint16_t id, int32_t defaultValue) {
    return Get(id, defaultValue);
}

void SavableAPI::SaveUInt(uint16_t id, uint32_t value) {
    Save(id, value);
}
void SavableAPI::DeleteUInt(uint16_t id) {
    Delete<uint32_t>(id);
}
uint32_t SavableAPI::GetUInt(uint16_t id, uint32_t defaultValue) {
    return Get(id, defaultValue);
}

void SavableAPI::SaveLong(uint16_t id, int64_t value) {
    Save(id, value);
}
void SavableAPI::DeleteLong(uint16_t id) {
    Delete<int64_t>(id);
}
int64_t SavableAPI::GetLong(uint16_t id, int64_t defaultValue) {
    return Get(id, defaultValue);
}

void SavableAPI::SaveULong(uint16_t id, uint64_t value) {
    Save(id, value);
}
void SavableAPI::DeleteULong(uint16_t id) {
    Delete<uint64_t>(id);
}
uint64_t SavableAPI::GetULong(uint16_t id, uint64_t defaultValue) {
    return Get(id, defaultValue);
}

void SavableAPI::SaveFloat(uint16_t id, float value) {
    Save(id, value);
}
void SavableAPI::DeleteFloat(uint16_t id) {
    Delete<float>(id);
}
double SavableAPI::GetFloat(uint16_t id, float defaultValue) {
    // Widened only after the lookup: calling Get with a double would search the Double section
    // instead.
    return static_cast<double>(Get(id, defaultValue));
}

void SavableAPI::SaveDouble(uint16_t id, double value) {
    Save(id, value);
}
void SavableAPI::DeleteDouble(uint16_t id) {
    Delete<double>(id);
}
double SavableAPI::GetDouble(uint16_t id, double defaultValue) {
    return Get(id, defaultValue);
}

void SavableAPI::SaveString(uint16_t id, std::string value) {
    // The parameter is already the function's own copy, so it is moved on rather than copied
    // again.
    Save(id, std::move(value));
}
void SavableAPI::DeleteString(uint16_t id) {
    Delete<std::string>(id);
}
std::string SavableAPI::GetString(uint16_t id, std::string defaultValue) {
    return Get(id, std::move(defaultValue));
}

}  // namespace storage
