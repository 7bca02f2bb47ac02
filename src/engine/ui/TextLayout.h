#pragma once
// Lays text out in a rectangle: UTF-8 decoding, line breaks at spaces (and
// inside words longer than a line), explicit newlines, nine alignments,
// and dropping lines that do not fit when truncating. Pure arithmetic on
// font metrics, so it is the same everywhere.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/Rect.h"

namespace engine {

class Font;

enum class TextAnchor {
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8
};
enum class HorizontalWrapMode { Wrap = 0, Overflow = 1 };
enum class VerticalWrapMode { Truncate = 0, Overflow = 1 };

struct TextSettings {
    float fontSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    float lineSpacing = 1;
    Vec2 extents{100, 30};  // the rectangle's size
};

struct PlacedGlyph {
    uint32_t codepoint = 0;
    Rect quad;  // relative to the rectangle's bottom-left corner
    Rect uv;
};

struct TextLayoutResult {
    std::vector<PlacedGlyph> glyphs;
    std::vector<std::u32string> lines;  // the lines shown, without break spaces
    Vec2 preferredSize{0, 0};           // widest line, height of all lines (before truncation)
};

// Decodes UTF-8; each malformed byte becomes U+FFFD.
std::u32string DecodeUtf8(std::string_view text);

TextLayoutResult LayoutText(Font& font, std::string_view utf8, const TextSettings& settings);

}  // namespace engine
