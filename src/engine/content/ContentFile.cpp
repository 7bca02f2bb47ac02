#include "engine/content/ContentFile.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <system_error>
#include <vector>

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

namespace {

using nlohmann::json;

// Builds the document like the library's own parser does, and keeps where
// it stands (the JSON path of the value being read), so that a failure can
// say where it happened in the terms every other content error uses. It
// also refuses nesting beyond ContentJsonMaxNesting: every later walk over
// the document (the loader, messages, the scene writer) recurses per level.
class ContentSax final : public nlohmann::json_sax<json> {
  public:
    explicit ContentSax(json& root) : root_(root) {}

    bool null() override { return Put(nullptr); }
    bool boolean(bool v) override { return Put(v); }
    bool number_integer(number_integer_t v) override { return Put(v); }
    bool number_unsigned(number_unsigned_t v) override { return Put(v); }
    bool number_float(number_float_t v, const string_t&) override { return Put(v); }
    bool string(string_t& v) override { return Put(std::move(v)); }
    bool binary(binary_t& v) override { return Put(json::binary(std::move(v))); }
    bool start_object(std::size_t) override { return Open(json::object()); }
    bool key(string_t& k) override {
        Level& top = levels_.back();
        // A key given twice would leave one of the two values unread with
        // nothing said; which one wins is the library's choice, not the
        // author's.
        if (top.value->contains(k)) {
            failure_ = Failure::DuplicateKey;
            top.key = std::move(k);
            top.hasKey = true;
            path_ = Path();
            return false;
        }
        top.key = std::move(k);
        top.hasKey = true;
        return true;
    }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(json::array()); }
    bool end_array() override { return Close(); }
    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception& e) override {
        failure_ = e.id == 406 ? Failure::OutOfRange : Failure::Syntax;
        what_ = e.what();
        position_ = position;
        path_ = Path();
        return false;
    }

    enum class Failure { None, Syntax, OutOfRange, TooDeep, DuplicateKey };
    Failure failure() const { return failure_; }
    const std::string& what() const { return what_; }
    std::size_t position() const { return position_; }
    const std::string& path() const { return path_; }

  private:
    struct Level {
        json* value;
        std::string key;
        bool hasKey = false;
    };

    template <typename V>
    json* Place(V&& v) {
        if (levels_.empty()) {
            root_ = json(std::forward<V>(v));
            return &root_;
        }
        Level& top = levels_.back();
        if (top.value->is_array()) {
            top.value->push_back(json(std::forward<V>(v)));
            return &top.value->back();
        }
        json& slot = (*top.value)[top.key];
        slot = json(std::forward<V>(v));
        return &slot;
    }
    template <typename V>
    bool Put(V&& v) {
        Place(std::forward<V>(v));
        return true;
    }
    bool Open(json empty) {
        if (levels_.size() >= ContentJsonMaxNesting) {
            failure_ = Failure::TooDeep;
            path_ = Path();
            return false;
        }
        json* value = Place(std::move(empty));
        levels_.push_back({value, {}, false});
        return true;
    }
    bool Close() {
        levels_.pop_back();
        return true;
    }
    // Where the next value goes: the member being read, or the array
    // element about to be added.
    std::string Path() const {
        std::string path;
        for (size_t i = 0; i < levels_.size(); ++i) {
            const Level& level = levels_[i];
            // An array with a container open inside is at its last element;
            // the innermost one is at the element about to come.
            const bool inner = i + 1 < levels_.size();
            if (level.value->is_array())
                AppendSegment(path, fmt::format("[{}]", level.value->size() - (inner ? 1 : 0)));
            else if (level.hasKey)
                AppendSegment(path, level.key);
        }
        return path;
    }
    static void AppendSegment(std::string& path, const std::string& segment) {
        if (segment.front() == '[') {
            path += segment;
            return;
        }
        const bool plain = std::all_of(segment.begin(), segment.end(),
                                       [](unsigned char c) { return std::isalnum(c) || c == '_'; });
        if (plain && !segment.empty()) {
            if (!path.empty())
                path += '.';
            path += segment;
        } else {
            path +=
                "[" + Excerpt(json(segment).dump(-1, ' ', false, json::error_handler_t::replace), 40) + "]";
        }
    }

    json& root_;
    std::vector<Level> levels_;
    Failure failure_ = Failure::None;
    std::string what_;
    std::size_t position_ = 0;
    std::string path_;
};

// "line L, column C" of byte `position` (counted from 1, as the library does).
std::string LineAndColumn(std::string_view text, std::size_t position) {
    position = std::min(position, text.size());
    std::size_t line = 1, lineStart = 0;
    for (std::size_t i = 0; i < position; ++i) {
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    return fmt::format("line {}, column {}", line, position - lineStart);
}

// The number's own text, which ends where the parser stopped.
std::string NumberBefore(std::string_view text, std::size_t position) {
    position = std::min(position, text.size());
    std::size_t start = position;
    while (start > 0 && std::strchr("0123456789+-.eE", text[start - 1]) != nullptr)
        --start;
    return Excerpt(text.substr(start, position - start), 40);
}

}  // namespace

Result<nlohmann::json> ParseContentJson(std::string_view text, const std::string& path) {
    json root;
    ContentSax sax(root);
    const bool parsed = json::sax_parse(text, &sax);
    if (parsed && sax.failure() == ContentSax::Failure::None)
        return root;
    const std::string where = sax.path().empty() ? std::string() : sax.path() + ": ";
    switch (sax.failure()) {
        case ContentSax::Failure::OutOfRange:
            return MakeError("{}: {}expected a number within the range of a 64-bit float, got {} ({})", path,
                             where, NumberBefore(text, sax.position()), LineAndColumn(text, sax.position()));
        case ContentSax::Failure::DuplicateKey:
            return MakeError("{}: {}: expected each key once in an object, got it twice", path, sax.path());
        case ContentSax::Failure::TooDeep:
            return MakeError("{}: {}expected at most {} levels of nested arrays and objects", path, where,
                             ContentJsonMaxNesting);
        default:
            return MakeError("{}: invalid JSON: {}{}", path, JsonErrorText(sax.what().c_str()),
                             sax.path().empty() ? "" : " (in " + sax.path() + ")");
    }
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
    // The path is checked for what it says; a link inside the folder could
    // still lead anywhere, so what it really names must lie inside too.
    const std::filesystem::path realRoot = std::filesystem::canonical(root, ec);
    const std::filesystem::path real = ec ? std::filesystem::path() : std::filesystem::canonical(full, ec);
    if (ec)
        return MakeError("{}: the file at {} could not be read ({})", path, full.string(), ec.message());
    const std::filesystem::path inside = real.lexically_relative(realRoot);
    if (inside.empty() || *inside.begin() == "..")
        return MakeError("{}: expected a content file inside the content folder; {} leads outside it", path,
                         full.string());
    const Result<std::string> text = ReadFile(real);
    if (!text)
        return MakeError("{}: the file at {} could not be read", path, full.string());
    return ParseContentJson(*text, path);
}

std::string ShortJson(const nlohmann::json& value) {
    // A long string alone is cut before the dump, so a huge value is not
    // copied whole only to be cut.
    if (value.is_string() && value.get_ref<const std::string&>().size() > 60)
        return "\"" + Excerpt(value.get_ref<const std::string&>(), 56) + "\"...";
    return Excerpt(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), 60);
}

}  // namespace engine::content
