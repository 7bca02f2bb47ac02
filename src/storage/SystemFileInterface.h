#pragma once
#include <string>

#include "storage/IFileInterface.h"

namespace storage {

// The real file system, through the engine's atomic writer and whole-file
// reader: a write goes to "<file>.tmp", is flushed to disk and renamed over
// the file, so a crash or a failed write leaves either the old content or the
// new one, never a mix. Failures throw std::system_error naming the file and
// the cause.
class SystemFileInterface final : public IFileInterface {
  public:
    void WriteBytes(const std::string& filePath, const std::vector<uint8_t>& bytes) override;
    std::vector<uint8_t> ReadBytes(const std::string& filePath) override;

    static std::string TemporaryPath(const std::string& filePath) { return filePath + ".tmp"; }
};

}  // namespace storage
