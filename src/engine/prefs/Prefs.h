#pragma once
// The preferences store: small named values (32-bit ints, floats, strings)
// that outlive runs, kept in one `prefs.json` in the data folder.
//
// Each key holds one value of one type; reading it as another type gives the
// caller's default, and setting it with another type replaces it. Changes
// stay in memory and mark the store dirty; Flush writes the whole store when
// it is dirty, through a temporary file that is flushed, synced and renamed
// over the old one, so a crash leaves either the old or the new file. The
// runtime flushes at the end of every frame; Save() and destruction flush too.
//
// A damaged file (not JSON, or not an object) gives one warning and an
// empty store; its bytes are kept as "prefs.json.damaged" before anything
// can be written over them, and when that copy cannot be made the file is
// left alone like an unreadable one. A file that exists but cannot be read
// (no permission, not a regular file) gives one warning and an empty store
// that is never written: the file stays as it was. An entry this store
// cannot hold (of another shape or type) is kept as it is and written back
// unchanged, until the key is set or deleted.
//
// Main thread only.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

class Prefs {
  public:
    static constexpr const char* FileName = "prefs.json";

    // An in-memory store that never touches the disk.
    Prefs() = default;
    // Opens `dataDir`/prefs.json (see Open).
    explicit Prefs(const std::filesystem::path& dataDir);
    ~Prefs();
    Prefs(const Prefs&) = delete;
    Prefs& operator=(const Prefs&) = delete;

    // Flushes the current file (if any), then loads `dataDir`/prefs.json. A
    // missing file or folder is an empty store and is created by the first
    // write. Returns false when the file exists but could not be read or
    // parsed (a warning names it); the store is then empty.
    bool Open(const std::filesystem::path& dataDir);

    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = "") const;

    void SetInt(std::string_view key, int32_t value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);

    // Writes now if anything changed since the last write.
    void Save() { Flush(); }
    // Writes the store when it is dirty. Returns false when the write failed:
    // the error is logged (once until a write succeeds again), the old file is
    // untouched and the store stays dirty so the next flush retries. A store
    // over a file it could not read never writes, and a flush of changes
    // there returns false (said once).
    bool Flush();

    bool IsDirty() const { return dirty_; }
    // False while the file that could not be read at Open is still there and
    // left alone.
    bool IsWritable() const { return writable_; }
    // Empty for an in-memory store.
    const std::filesystem::path& FilePath() const { return path_; }
    size_t Count() const { return values_.size(); }

    // The run's store, for game code: the current engine context's (an
    // in-memory store that never writes when the context's owner gave none).
    static Prefs& Current();

  private:
    using Value = std::variant<int32_t, float, std::string>;

    template <typename T>
    void Set(std::string_view key, T value);
    template <typename T>
    const T* Find(std::string_view key) const;
    bool Load();

    // Copies the bytes of a damaged file to "<file>.damaged"; what to add to
    // the warning. On failure the file is not to be written over.
    std::string KeepDamagedCopy(const std::string& bytes);
    // Drops a kept entry of `key` that this store could not read; true when
    // there was one.
    bool ForgetUnreadable(std::string_view key);

    std::map<std::string, Value, std::less<>> values_;
    // Entries of the file this store cannot hold, as the file had them (the
    // JSON text of each value), so a save does not drop them.
    std::map<std::string, std::string, std::less<>> unreadable_;
    std::filesystem::path path_;
    bool dirty_ = false;
    bool writable_ = true;
    bool writeFailureLogged_ = false;
};

}  // namespace engine
