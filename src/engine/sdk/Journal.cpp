/*
 * Keeps SDK calls in memory and mirrors them to a JSON-lines file. Record stamps an entry with the
 * frame, stores it, then hands it to Append, which does nothing until OpenFile has produced a
 * descriptor. OpenFile replays the stored entries through the same Append. ReadFile turns such a
 * file back into entries, line by line.
 */
#include "engine/sdk/Journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "engine/core/AtomicFile.h"
#include "engine/core/FileRead.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace engine::sdk {

namespace {

// Falls back to frame 0 when there is no runtime, so calls can be journaled outside a run.
int64_t CurrentFrame() {
    Runtime* runtime = Runtime::Find();
    return runtime ? runtime->Time().frameCount : 0;
}

}  // namespace

Journal::~Journal() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool Journal::OpenFile(const std::filesystem::path& dataDir) {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    std::error_code ec;
    // The error code is not examined: if the folder is still missing, the open below fails and
    // logs the cause.
    std::filesystem::create_directories(dataDir, ec);
    path_ = dataDir / FileName;
    // Non-blocking so that a FIFO in its place cannot hold the start up; only
    // a regular file is appended to (the flag means nothing for one).
    fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd_ < 0) {
        Log::Error("Event journal {} could not be opened: {}; SDK calls are kept in memory only",
                   path_.string(), std::strerror(errno));
        return false;
    }
    struct stat info {};
    // The open can succeed on something other than a regular file, such as a FIFO with a reader.
    // Checking the descriptor, not the path, tests the very object that would be written to.
    if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        Log::Error("Event journal {} is not a regular file; SDK calls are kept in memory only",
                   path_.string());
        return false;
    }
    // Cleared before the replay so that the first write failure on the newly opened file is
    // logged.
    writeFailureLogged_ = false;
    for (const JournalEntry& entry : entries_)
        Append(entry);
    return true;
}

void Journal::Record(std::string_view sdk, std::string_view call, Json args) {
    JournalEntry entry;
    entry.frame = CurrentFrame();
    entry.sdk = std::string(sdk);
    entry.call = std::string(call);
    // A null argument becomes {}, which keeps "args" an object in the line.
    entry.args = args.is_null() ? Json::object() : std::move(args);
    // Stored before the write, so the entry stays in memory even when the file is absent or
    // failing.
    entries_.push_back(std::move(entry));
    Append(entries_.back());
}

void Journal::Append(const JournalEntry& entry) {
    if (fd_ < 0)
        return;
    // One write per line: appends of whole lines never interleave or tear
    // earlier lines.
    const std::string line = ToLine(entry) + "\n";
    if (const int cause = WriteFully(fd_, line.data(), line.size()); cause != 0) {
        // Logs once per run of failures: the flag silences the repeats, and the next successful
        // write clears it so that a later failure is reported again.
        if (!writeFailureLogged_) {
            Log::Error("Event journal {} could not be written: {}", path_.string(), std::strerror(cause));
            writeFailureLogged_ = true;
        }
    } else {
        writeFailureLogged_ = false;
    }
}

// Returns copies, so the result stays valid after later Record or Clear calls.
std::vector<JournalEntry> Journal::Of(std::string_view sdk, std::string_view call) const {
    std::vector<JournalEntry> out;
    for (const JournalEntry& e : entries_) {
        if (e.sdk == sdk && (call.empty() || e.call == call))
            out.push_back(e);
    }
    return out;
}

std::vector<std::string> Journal::Calls() const {
    std::vector<std::string> out;
    out.reserve(entries_.size());
    for (const JournalEntry& e : entries_)
        out.push_back(e.sdk + "." + e.call);
    return out;
}

// The ordered JSON type keeps the insertion order, giving for example
// {"frame":12,"sdk":"haptics","call":"LightImpact","args":{}}. Line breaks inside strings are
// escaped, so one entry stays on one line.
std::string Journal::ToLine(const JournalEntry& entry) {
    Json line;
    line["frame"] = entry.frame;
    line["sdk"] = entry.sdk;
    line["call"] = entry.call;
    line["args"] = entry.args;
    // Replacement of invalid UTF-8 keeps a bad string from losing the line.
    return line.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::vector<JournalEntry> Journal::ReadFile(const std::filesystem::path& path) {
    std::vector<JournalEntry> out;
    // The qualifier picks the free function; an unqualified name would find this member. `rest`
    // and `line` are views into this text, so it must outlive the loop.
    const Result<std::string> text = engine::ReadFile(path);
    if (!text) {
        Log::Warning("Event journal {} could not be read", path.string());
        return out;
    }
    std::string_view rest = *text;
    int number = 0;
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        // Without a final newline the remainder is the last line, and emptying `rest` ends the
        // loop.
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        // Counted before blank lines are skipped, so the number in a warning matches the line in
        // the file.
        ++number;
        if (line.empty())
            continue;
        // With exceptions off, a bad line comes back as a discarded value and the loop can go on.
        Json j = Json::parse(line, nullptr, false);
        if (j.is_discarded() || !j.is_object() || !j.contains("frame") || !j["frame"].is_number_integer() ||
            !j.contains("sdk") || !j["sdk"].is_string() || !j.contains("call") || !j["call"].is_string()) {
            Log::Warning("Event journal {} line {}: expected an object with frame, sdk and call; skipped",
                         path.string(), number);
            continue;
        }
        JournalEntry e;
        e.frame = j["frame"].get<int64_t>();
        e.sdk = j["sdk"].get<std::string>();
        e.call = j["call"].get<std::string>();
        // A line without "args" keeps the default empty object.
        if (j.contains("args"))
            e.args = j["args"];
        out.push_back(std::move(e));
    }
    return out;
}

// The length is in bytes: "abc123" gives "<redacted, 6 characters>".
std::string Redacted(std::string_view secret) {
    if (secret.empty())
        return "<empty>";
    return "<redacted, " + std::to_string(secret.size()) + " characters>";
}

}  // namespace engine::sdk
