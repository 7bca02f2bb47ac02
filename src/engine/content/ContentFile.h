#pragma once
// Content paths and reading content files. Paths in content and on the
// command line are relative to the content folder and may not leave it: a
// scene or asset path is data, and data must not be able to point the loader
// at arbitrary files on the machine.
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

namespace engine::content {

// "./assets//x.json" -> "assets/x.json". False (with a message naming the
// path) for empty, absolute or escaping paths.
bool NormalizeContentPath(const std::string& path, std::string& normalized, std::string& error);

// Reads and parses `path` (already normalised) under `root`. Errors name the
// path: a missing file, an unreadable one, or the parser's line and column.
bool ReadContentJson(const std::filesystem::path& root, const std::string& path, nlohmann::json& out,
                     std::string& error);

// Short single-line rendering of a JSON value for messages.
std::string ShortJson(const nlohmann::json& value);

}  // namespace engine::content
