#pragma once
// The record of every call the game makes into the outside-SDK stand-ins.
//
// Each call becomes one JSON line {"frame", "sdk", "call", "args"} appended to
// `events.jsonl` in the data folder and kept in memory for tests. A line is
// handed to the kernel with a single append-mode write as soon as the call is
// made, so a crash loses at most the line being written and never reorders or
// corrupts earlier ones. Readers skip a torn last line.
//
// Account values (keys, ad-unit ids, tokens) never reach a journal line in
// the clear: the stand-ins pass them through Redacted().
//
// Main thread only.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine::sdk {

using Json = nlohmann::ordered_json;

struct JournalEntry {
    int64_t frame = 0;
    std::string sdk;
    std::string call;
    Json args = Json::object();
};

class Journal {
  public:
    static constexpr const char* FileName = "events.jsonl";

    Journal() = default;
    ~Journal();
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    // Starts appending to `dataDir`/events.jsonl (the folder is created when
    // missing). Entries recorded before the file was opened are written first,
    // so nothing of the run is missing from the file. Returns false (logged)
    // when the file cannot be opened; the journal then stays in memory only.
    bool OpenFile(const std::filesystem::path& dataDir);
    bool HasFile() const { return fd_ >= 0; }
    const std::filesystem::path& FilePath() const { return path_; }

    void Record(std::string_view sdk, std::string_view call, Json args = Json::object());

    const std::vector<JournalEntry>& Entries() const { return entries_; }
    // Entries of one SDK, or of one call of it ("" matches every call).
    std::vector<JournalEntry> Of(std::string_view sdk, std::string_view call = "") const;
    // "sdk.call" of every entry, in order: compact for order checks.
    std::vector<std::string> Calls() const;
    void Clear() { entries_.clear(); }

    static std::string ToLine(const JournalEntry& entry);
    // Reads a journal file back; malformed lines are skipped with a warning
    // naming the file and line number.
    static std::vector<JournalEntry> ReadFile(const std::filesystem::path& path);

  private:
    void Append(const JournalEntry& entry);

    std::vector<JournalEntry> entries_;
    std::filesystem::path path_;
    int fd_ = -1;
    bool writeFailureLogged_ = false;
};

// What a journal line shows for an account value: whether it is set and its
// length, never the value itself.
std::string Redacted(std::string_view secret);

}  // namespace engine::sdk
