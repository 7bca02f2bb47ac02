#pragma once
// The one whole-file reader. Reads a regular file in one go; anything else
// (a folder, a device, a pipe that would block) is refused rather than read.
// A failure names the file and the cause:
//   cannot open "<path>": <system cause>
//   cannot read "<path>": <system cause>
//   cannot read "<path>": not a regular file
// with `code()` holding the system cause, for callers that word their own
// message. Any thread; the file is only read.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Result.h"

namespace engine {

// What a missing file means to the caller.
enum class MissingFile {
    Fail,   // an error like any other ("cannot open ...: No such file or directory")
    Empty,  // success with no bytes: a store that was never written
};

// `<step> "<path>": <system cause>`, with the cause (an errno) kept as the
// error's code: the wording of every file failure of the engine.
Error FileFailure(const char* step, const std::filesystem::path& path, int cause);

Result<std::string> ReadFile(const std::filesystem::path& path, MissingFile missing = MissingFile::Fail);
Result<std::vector<uint8_t>> ReadFileBytes(const std::filesystem::path& path,
                                           MissingFile missing = MissingFile::Fail);

}  // namespace engine
