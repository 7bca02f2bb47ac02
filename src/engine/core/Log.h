#pragma once
// The engine's log: plain text lines at three levels, no prefix, fanned out to
// any number of sinks. Thread-safe: the save worker logs from its own thread.
#include <fmt/format.h>

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

class LogSink {
  public:
    virtual ~LogSink() = default;
    virtual void Write(LogLevel level, std::string_view line) = 0;
};

class Log {
  public:
    static void Write(LogLevel level, std::string_view line);

    static void Info(std::string_view line) { Write(LogLevel::Info, line); }
    static void Warning(std::string_view line) { Write(LogLevel::Warning, line); }
    static void Error(std::string_view line) { Write(LogLevel::Error, line); }

    template <typename... Args>
    static void Info(fmt::format_string<Args...> f, Args&&... args) {
        Write(LogLevel::Info, fmt::format(f, std::forward<Args>(args)...));
    }
    template <typename... Args>
    static void Warning(fmt::format_string<Args...> f, Args&&... args) {
        Write(LogLevel::Warning, fmt::format(f, std::forward<Args>(args)...));
    }
    template <typename... Args>
    static void Error(fmt::format_string<Args...> f, Args&&... args) {
        Write(LogLevel::Error, fmt::format(f, std::forward<Args>(args)...));
    }

    static void AddSink(std::shared_ptr<LogSink> sink);
    static void RemoveSink(const std::shared_ptr<LogSink>& sink);
    static void ClearSinks();
};

// Writes info lines to stdout and warnings/errors to stderr, unadorned.
class ConsoleSink : public LogSink {
  public:
    explicit ConsoleSink(LogLevel minimum = LogLevel::Info) : minimum_(minimum) {}
    void Write(LogLevel level, std::string_view line) override;

  private:
    LogLevel minimum_;
};

// Appends every line to a file (flushed per line, so a crash keeps the tail).
class FileSink : public LogSink {
  public:
    explicit FileSink(const std::string& path);
    ~FileSink() override;
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;
    bool IsOpen() const { return file_ != nullptr; }
    void Write(LogLevel level, std::string_view line) override;

  private:
    std::FILE* file_ = nullptr;
};

struct LogEntry {
    LogLevel level;
    std::string text;
};

// Keeps every line in memory; tests read it back.
class MemorySink : public LogSink {
  public:
    void Write(LogLevel level, std::string_view line) override;
    std::vector<LogEntry> Entries() const;
    std::vector<std::string> Lines(LogLevel level) const;
    // Count of lines at `level` containing `fragment`.
    int Count(LogLevel level, std::string_view fragment) const;
    bool Contains(std::string_view fragment) const;
    void Clear();

  private:
    mutable std::mutex mutex_;
    std::vector<LogEntry> entries_;
};

// Installs a MemorySink for the lifetime of the guard.
class ScopedLogCapture {
  public:
    ScopedLogCapture();
    ~ScopedLogCapture();
    ScopedLogCapture(const ScopedLogCapture&) = delete;
    ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;
    MemorySink& sink() { return *sink_; }
    MemorySink* operator->() { return sink_.get(); }

  private:
    std::shared_ptr<MemorySink> sink_;
};

const char* ToString(LogLevel level);

}  // namespace engine
