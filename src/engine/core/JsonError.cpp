/*
 * Shortens JSON library messages and quoted input for use in one line of text.
 */
#include "engine/core/JsonError.h"

namespace engine {

std::string Excerpt(std::string_view text, size_t limit) {
    if (text.size() <= limit)
        return std::string(text);
    constexpr std::string_view kMark = "...";
    // With limit 60, 57 bytes are kept and the mark brings the result to 60. `keep` is below
    // text.size() here, so text[keep] is in range.
    size_t keep = limit > kMark.size() ? limit - kMark.size() : 0;
    // Back off over UTF-8 continuation bytes, so no character is split.
    while (keep > 0 && (static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80)
        --keep;
    return std::string(text.substr(0, keep)) + std::string(kMark);
}

std::string JsonErrorText(const char* what) {
    std::string_view s = what;
    if (s.rfind("[json.exception", 0) == 0) {
        const auto close = s.find("] ");
        if (close != std::string_view::npos)
            s.remove_prefix(close + 2);
    }
    constexpr std::string_view kLastRead = "last read: '";
    const size_t quote = s.find(kLastRead);
    if (quote == std::string_view::npos)
        return Excerpt(s, 240);
    const size_t start = quote + kLastRead.size();
    // The last quote is taken, as the quoted input may hold quotes itself. With no closing quote,
    // rfind lands on the opening one at start - 1; the rest then counts as quoted and a quote is
    // added.
    const size_t end = s.rfind('\'');
    const std::string_view quoted = s.substr(start, end > start ? end - start : std::string_view::npos);
    const std::string_view after = end > start ? s.substr(end) : std::string_view("'");
    return std::string(s.substr(0, start)) + Excerpt(quoted, 40) + Excerpt(after, 120);
}

}  // namespace engine
