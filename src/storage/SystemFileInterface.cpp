#include "storage/SystemFileInterface.h"

#include <system_error>

#include "engine/core/AtomicFile.h"
#include "engine/core/FileRead.h"

namespace storage {
namespace {

// The engine's message names the file and the cause in full; what() gives
// exactly that, without the code's text appended a second time.
class FileError final : public std::system_error {
  public:
    explicit FileError(const engine::Error& error)
        : std::system_error(error.code ? error.code : std::make_error_code(std::errc::io_error)),
          message_(error.message) {}
    const char* what() const noexcept override { return message_.c_str(); }

  private:
    std::string message_;
};

}  // namespace

void SystemFileInterface::WriteBytes(const std::string& filePath, const std::vector<uint8_t>& bytes) {
    // The store's folder is the caller's to make: a save path pointing at a
    // folder that is not there is a fault to report, not to paper over.
    const engine::Status written = engine::WriteFileAtomically(filePath, bytes, engine::MissingFolders::Fail);
    if (!written)
        throw FileError(written.failure());
}

std::vector<uint8_t> SystemFileInterface::ReadBytes(const std::string& filePath) {
    engine::Result<std::vector<uint8_t>> bytes = engine::ReadFileBytes(filePath, engine::MissingFile::Empty);
    if (!bytes)
        throw FileError(bytes.failure());
    return std::move(*bytes);
}

}  // namespace storage
