#pragma once
#include <string>

#include "storage/IFileInterface.h"

namespace storage {

// The real file system, through the engine's atomic writer and whole-file
// reader: a write goes to a temporary of its own beside the file, is flushed
// to disk and renamed over the file, so a crash or a failed write leaves
// either the old content or the new one, never a mix. A file that is a
// symbolic link is written through to its target. Failures throw
// std::system_error naming the file and the cause.
class SystemFileInterface final : public IFileInterface {
  public:
    void WriteBytes(const std::string& filePath, const std::vector<uint8_t>& bytes) override;
    std::vector<uint8_t> ReadBytes(const std::string& filePath) override;
};

}  // namespace storage
