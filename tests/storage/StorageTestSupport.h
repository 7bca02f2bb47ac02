/*
 * Stands in for the disk in storage tests and gives them control over when a write completes and
 * whether it fails. A writer thread calls WriteBytes while the test thread closes the gate,
 * switches failures on or waits for progress. One mutex guards all of that state, and one
 * condition variable carries every signal between the two sides. A test that closes the gate has
 * to open it again, or the held writer never returns. For tests that need real files there is a
 * folder that lives as long as its object.
 */
#pragma once
// Shared by the storage tests: an in-memory file system that records every
// write and can hold a writer at the door, and a temporary folder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "storage/IFileInterface.h"

namespace storage::testing {

using Bytes = std::vector<uint8_t>;
using namespace std::chrono_literals;

class MemoryFile final : public IFileInterface {
  public:
    // The attempt is counted before the gate and the failure check, while the write is listed only
    // after both. A held or failing write therefore shows in Attempts but not in Writes.
    void WriteBytes(const std::string& filePath, const Bytes& bytes) override {
        std::unique_lock lock(mutex_);
        ++attempts_;
        changed_.notify_all();
        if (gateClosed_) {
            blocked_ = true;
            changed_.notify_all();
            // Waiting releases the mutex, so the test can still read files, switch failures on or
            // open the gate while a writer is held. The failure check comes afterwards and so
            // applies to the held write too.
            changed_.wait(lock, [&] { return !gateClosed_; });
            blocked_ = false;
        }
        if (failWrites_)
            throw std::runtime_error("no space left on the test device");
        files_[filePath] = bytes;
        writes_.push_back(filePath);
        changed_.notify_all();
    }

    // An absent file reads as empty bytes, the same as a file of length zero; Has tells the two
    // apart.
    Bytes ReadBytes(const std::string& filePath) override {
        std::lock_guard lock(mutex_);
        if (failReads_)
            throw std::runtime_error("permission denied on the test device");
        const auto it = files_.find(filePath);
        return it == files_.end() ? Bytes{} : it->second;
    }

    // Places a file directly: it counts as neither an attempt nor a write, and ignores the gate
    // and the failure switch.
    void Put(const std::string& path, Bytes bytes) {
        std::lock_guard lock(mutex_);
        files_[path] = std::move(bytes);
    }
    bool Has(const std::string& path) const {
        std::lock_guard lock(mutex_);
        return files_.count(path) != 0;
    }
    Bytes Get(const std::string& path) const {
        std::lock_guard lock(mutex_);
        const auto it = files_.find(path);
        return it == files_.end() ? Bytes{} : it->second;
    }
    // Successful writes of `path`.
    int Writes(const std::string& path) const {
        std::lock_guard lock(mutex_);
        int n = 0;
        for (const auto& p : writes_)
            n += p == path;
        return n;
    }
    int Attempts() const {
        std::lock_guard lock(mutex_);
        return attempts_;
    }
    // Waits until `path` has been written `count` times; false on time-out.
    bool WaitForWrites(const std::string& path, int count, std::chrono::milliseconds timeout = 5s) {
        // The count runs from the object's creation, not from this call: after three writes,
        // waiting for the next one means passing 4.
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] {
            int n = 0;
            for (const auto& p : writes_)
                n += p == path;
            return n >= count;
        });
    }
    bool WaitForAttempts(int count, std::chrono::milliseconds timeout = 5s) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return attempts_ >= count; });
    }

    // Holds the next writer inside WriteBytes until OpenGate.
    void CloseGate() {
        std::lock_guard lock(mutex_);
        gateClosed_ = true;
    }
    bool WaitUntilBlocked(std::chrono::milliseconds timeout = 5s) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return blocked_; });
    }
    void OpenGate() {
        std::lock_guard lock(mutex_);
        gateClosed_ = false;
        // Writers and waiting tests share the condition variable, so all are woken and each checks
        // its own condition again.
        changed_.notify_all();
    }

    void FailWrites(bool fail) {
        std::lock_guard lock(mutex_);
        failWrites_ = fail;
        changed_.notify_all();
    }
    void FailReads(bool fail) {
        std::lock_guard lock(mutex_);
        failReads_ = fail;
    }

  private:
    // Mutable so that the const readers can lock it.
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, Bytes> files_;
    // One entry per successful write, in order and with repeats, which is what the counts are
    // taken from.
    std::vector<std::string> writes_;
    int attempts_ = 0;
    bool gateClosed_ = false;
    bool blocked_ = false;
    bool failWrites_ = false;
    bool failReads_ = false;
};

// A fresh folder under the system's temporary one, removed afterwards.
class TempDir {
  public:
    TempDir() {
        // mkdtemp replaces the six X's in place, so it needs a writable string, and the path is
        // taken only after the call.
        std::string pattern = (std::filesystem::temp_directory_path() / "limber-storage-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDir() {
        // The overload with an error code keeps a failed removal from throwing out of the
        // destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    // A copy would remove the folder while the original still uses it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string File(const std::string& name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

// Taking ints lets byte values be written as plain literals; each is cut to its low eight bits, so
// 256 becomes 0.
inline Bytes Hex(std::initializer_list<int> values) {
    Bytes bytes;
    for (int v : values)
        bytes.push_back(static_cast<uint8_t>(v));
    return bytes;
}

}  // namespace storage::testing
