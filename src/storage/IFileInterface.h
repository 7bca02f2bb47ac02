#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace storage {

// The file system as the store sees it. Implementations report failure by
// throwing (std::exception or derived); the store catches, logs and retries.
// ReadBytes runs on the thread that constructs the store, WriteBytes on the
// auto-save worker (one write at a time per store).
class IFileInterface {
  public:
    virtual ~IFileInterface() = default;
    // Replaces the whole content of the file, creating it when missing.
    virtual void WriteBytes(const std::string& filePath, const std::vector<uint8_t>& bytes) = 0;
    // The whole content, or nothing when the file does not exist.
    virtual std::vector<uint8_t> ReadBytes(const std::string& filePath) = 0;
};

}  // namespace storage
