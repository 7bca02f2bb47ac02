#include "engine/content/ContentFile.h"

#include <fmt/format.h>

#include <system_error>

#include "engine/core/FileRead.h"
#include "engine/core/JsonError.h"

namespace engine::content {

Result<std::string> NormalizeContentPath(const std::string& path) {
    if (path.empty())
        return Error{"expected a content path, got an empty one"};
    const std::filesystem::path p(path);
    if (p.is_absolute() || p.has_root_name() || p.has_root_directory())
        return MakeError("{}: expected a path relative to the content folder", path);
    const std::filesystem::path lexical = p.lexically_normal();
    std::string text = lexical.generic_string();
    if (text.empty() || text == "." || text == ".." || text.rfind("../", 0) == 0)
        return MakeError("{}: expected a path inside the content folder", path);
    if (!text.empty() && text.back() == '/')
        return MakeError("{}: expected a file path, got a folder", path);
    return text;
}

Result<nlohmann::json> ReadContentJson(const std::filesystem::path& root, const std::string& path) {
    if (root.empty()) {
        // Never the working folder: a library without a folder reads nothing.
        return MakeError("{}: no content folder was given to this engine", path);
    }
    const std::filesystem::path full = root / path;
    std::error_code ec;
    const auto status = std::filesystem::status(full, ec);
    if (ec || !std::filesystem::exists(status))
        return MakeError("{}: expected a content file at {}, found none", path, full.string());
    if (!std::filesystem::is_regular_file(status))
        return MakeError("{}: expected a content file at {}, found something else", path, full.string());
    const Result<std::string> text = ReadFile(full);
    if (!text)
        return MakeError("{}: the file at {} could not be read", path, full.string());
    try {
        return nlohmann::json::parse(*text);
    } catch (const nlohmann::json::parse_error& e) {
        const std::string message = JsonErrorText(e.what());
        return MakeError("{}: invalid JSON: {}", path, message);
    }
}

std::string ShortJson(const nlohmann::json& value) {
    std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    constexpr size_t limit = 60;
    if (text.size() > limit)
        text = text.substr(0, limit - 3) + "...";
    return text;
}

}  // namespace engine::content
