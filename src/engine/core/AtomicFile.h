#pragma once
// Whole-file writes that never leave a torn file: the bytes go to a
// temporary name beside the target, are flushed to disk and renamed over
// it, so a crash leaves the old file or the new one.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Result.h"

namespace engine {

// What a write into a folder that does not exist does.
enum class MissingFolders {
    Create,  // makes them first
    Fail,    // fails like any other write ("cannot create ...: No such file or directory")
};

// Fails with a message naming the file and the cause; the target is then
// untouched and no temporary is left. Any thread; concurrent writes of the
// same path race on its temporary and are the caller's to avoid.
Status WriteFileAtomically(const std::filesystem::path& path, const void* data, size_t size,
                           MissingFolders folders = MissingFolders::Create);
inline Status WriteFileAtomically(const std::filesystem::path& path, const std::vector<uint8_t>& bytes,
                                  MissingFolders folders = MissingFolders::Create) {
    return WriteFileAtomically(path, bytes.data(), bytes.size(), folders);
}
inline Status WriteFileAtomically(const std::filesystem::path& path, const std::string& text,
                                  MissingFolders folders = MissingFolders::Create) {
    return WriteFileAtomically(path, text.data(), text.size(), folders);
}

}  // namespace engine
