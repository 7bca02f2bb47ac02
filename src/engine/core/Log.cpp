/*
 * Hands each log line to a process-wide list of sinks and implements the console, file and memory
 * sinks. Log::Write holds the list's mutex while the sinks run, so lines reach them one at a time
 * and in the order the sinks were added. A sink must therefore not log, add or remove sinks from
 * its own Write, as the mutex is not recursive.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>

namespace engine {
namespace {

struct LogState {
    std::mutex mutex;
    std::vector<std::shared_ptr<LogSink>> sinks;
};

// Built on first use, so logging from another file's static initialiser finds it ready; the
// language makes that first call thread-safe.
LogState& State() {
    static LogState state;
    return state;
}

}  // namespace

const char* ToString(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    // Reached only by a value outside the enum.
    return "info";
}

void Log::Write(LogLevel level, std::string_view line) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    for (auto& sink : state.sinks)
        sink->Write(level, line);
}

void Log::AddSink(std::shared_ptr<LogSink> sink) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.sinks.push_back(std::move(sink));
}

void Log::RemoveSink(const std::shared_ptr<LogSink>& sink) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    // Compares pointers and drops every match, so a sink added twice goes entirely.
    std::erase(state.sinks, sink);
}

void Log::ClearSinks() {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.sinks.clear();
}

void ConsoleSink::Write(LogLevel level, std::string_view line) {
    if (level < minimum_)
        return;
    std::FILE* out = level == LogLevel::Info ? stdout : stderr;
    std::fwrite(line.data(), 1, line.size(), out);
    std::fputc('\n', out);
    std::fflush(out);
}

// Mode "w" empties an existing file. If the open fails, file_ stays null and Write drops its
// lines.
FileSink::FileSink(const std::string& path) : file_(std::fopen(path.c_str(), "w")) {}

FileSink::~FileSink() {
    if (file_)
        std::fclose(file_);
}

void FileSink::Write(LogLevel, std::string_view line) {
    if (!file_)
        return;
    std::fwrite(line.data(), 1, line.size(), file_);
    std::fputc('\n', file_);
    std::fflush(file_);
}

void MemorySink::Write(LogLevel level, std::string_view line) {
    std::lock_guard lock(mutex_);
    entries_.push_back({level, std::string(line)});
}

std::vector<LogEntry> MemorySink::Entries() const {
    // Returns a copy, so the caller can walk it without the lock while other threads keep logging.
    std::lock_guard lock(mutex_);
    return entries_;
}

std::vector<std::string> MemorySink::Lines(LogLevel level) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& e : entries_)
        if (e.level == level)
            out.push_back(e.text);
    return out;
}

// An empty fragment is found in any text, so it counts all lines of the level.
int MemorySink::Count(LogLevel level, std::string_view fragment) const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [&](const LogEntry& e) {
        return e.level == level && e.text.find(fragment) != std::string::npos;
    }));
}

bool MemorySink::Contains(std::string_view fragment) const {
    std::lock_guard lock(mutex_);
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const LogEntry& e) { return e.text.find(fragment) != std::string::npos; });
}

void MemorySink::Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

ScopedLogCapture::ScopedLogCapture() : sink_(std::make_shared<MemorySink>()) {
    Log::AddSink(sink_);
}

ScopedLogCapture::~ScopedLogCapture() {
    // Changes nothing if ClearSinks has already dropped the sink.
    Log::RemoveSink(sink_);
}

}  // namespace engine
