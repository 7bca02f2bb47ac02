#pragma once
// Whole-file writes that never leave a torn file: the bytes go to a
// temporary name beside the target, are flushed to disk and renamed over
// it, so a crash leaves the old file or the new one.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace engine {

// Creates missing folders. Returns false with `error` naming the file and
// the cause; the target is then untouched.
bool WriteFileAtomically(const std::filesystem::path& path, const void* data, size_t size,
                         std::string& error);
inline bool WriteFileAtomically(const std::filesystem::path& path, const std::vector<uint8_t>& bytes,
                                std::string& error) {
    return WriteFileAtomically(path, bytes.data(), bytes.size(), error);
}
inline bool WriteFileAtomically(const std::filesystem::path& path, const std::string& text,
                                std::string& error) {
    return WriteFileAtomically(path, text.data(), text.size(), error);
}

}  // namespace engine
