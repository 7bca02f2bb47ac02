#pragma once
// Content paths and reading content files. Paths in content and on the
// command line are relative to the content folder and may not leave it: a
// scene or asset path is data, and data must not be able to point the loader
// at arbitrary files on the machine.
#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/Result.h"
#include "engine/reflect/JsonDocument.h"

namespace engine::content {

// "./assets//x.json" -> "assets/x.json". Fails (with a message naming the
// path) for empty, absolute or escaping paths.
Result<std::string> NormalizeContentPath(const std::string& path);

// Deepest nesting of arrays and objects a content file may have.
inline constexpr size_t ContentJsonMaxNesting = 1024;

// Reads and parses `path` (already normalised) under `root`. Only a regular
// file whose real path (links resolved) lies inside `root` is read. Errors
// name the path: a missing file, an unreadable one, one outside the folder,
// or where the text goes wrong (line, column and JSON path).
Result<reflect::JsonDocument> ReadContentDocument(const std::filesystem::path& root, const std::string& path);
// The parsing half of ReadContentDocument; `path` names the text in messages.
Result<reflect::JsonDocument> ParseContentDocument(std::string_view text, const std::string& path);
// The same two with the values as the library's document, for what edits or
// writes them (the editor, the build list); read and parsed as above.
Result<nlohmann::json> ReadContentJson(const std::filesystem::path& root, const std::string& path);
Result<nlohmann::json> ParseContentJson(std::string_view text, const std::string& path);

// Short single-line rendering of a JSON value for messages.
std::string ShortJson(const nlohmann::json& value);
std::string ShortJson(const reflect::JsonValue& value);

}  // namespace engine::content
