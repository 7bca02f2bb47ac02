#include "engine/content/ContentFile.h"

#include <fmt/format.h>

#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/core/JsonError.h"

namespace engine::content {

bool NormalizeContentPath(const std::string& path, std::string& normalized, std::string& error) {
    if (path.empty()) {
        error = "expected a content path, got an empty one";
        return false;
    }
    const std::filesystem::path p(path);
    if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) {
        error = fmt::format("{}: expected a path relative to the content folder", path);
        return false;
    }
    const std::filesystem::path lexical = p.lexically_normal();
    const std::string text = lexical.generic_string();
    if (text.empty() || text == "." || text == ".." || text.rfind("../", 0) == 0) {
        error = fmt::format("{}: expected a path inside the content folder", path);
        return false;
    }
    if (!text.empty() && text.back() == '/') {
        error = fmt::format("{}: expected a file path, got a folder", path);
        return false;
    }
    normalized = text;
    return true;
}

bool ReadContentJson(const std::filesystem::path& root, const std::string& path, nlohmann::json& out,
                     std::string& error) {
    if (root.empty()) {
        // Never the working folder: a library without a folder reads nothing.
        error = fmt::format("{}: no content folder was given to this engine", path);
        return false;
    }
    const std::filesystem::path full = root / path;
    std::error_code ec;
    const auto status = std::filesystem::status(full, ec);
    if (ec || !std::filesystem::exists(status)) {
        error = fmt::format("{}: expected a content file at {}, found none", path, full.string());
        return false;
    }
    if (!std::filesystem::is_regular_file(status)) {
        error = fmt::format("{}: expected a content file at {}, found something else", path, full.string());
        return false;
    }
    std::ifstream in(full, std::ios::binary);
    std::ostringstream text;
    if (in)
        text << in.rdbuf();
    if (!in && !in.eof()) {
        error = fmt::format("{}: the file at {} could not be read", path, full.string());
        return false;
    }
    try {
        out = nlohmann::json::parse(text.str());
    } catch (const nlohmann::json::parse_error& e) {
        const std::string message = JsonErrorText(e.what());
        error = fmt::format("{}: invalid JSON: {}", path, message);
        return false;
    }
    return true;
}

std::string ShortJson(const nlohmann::json& value) {
    std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    constexpr size_t limit = 60;
    if (text.size() > limit)
        text = text.substr(0, limit - 3) + "...";
    return text;
}

}  // namespace engine::content
