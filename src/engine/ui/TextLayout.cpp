/*
 * Turns a UTF-8 string and font metrics into positioned glyph quads. The text is decoded to code
 * points, split at newlines, broken into measured lines, cut to the height if asked, and then
 * placed line by line with a moving pen. Metrics are in the font's baked size and are multiplied
 * by one scale, so all widths and positions are in the units of the extents. y points up, which is
 * why lines descend from a computed top.
 */
#include "engine/ui/TextLayout.h"

#include <algorithm>

#include "engine/ui/Font.h"

namespace engine {

std::u32string DecodeUtf8(std::string_view s) {
    std::u32string out;
    // A code point takes at least one byte, so the byte count is an upper bound.
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const auto b0 = static_cast<unsigned char>(s[i]);
        int extra = 0;
        uint32_t cp = 0;
        if (b0 < 0x80) {
            cp = b0;
        } else if ((b0 & 0xE0) == 0xC0) {
            extra = 1;
            cp = b0 & 0x1F;
        } else if ((b0 & 0xF0) == 0xE0) {
            extra = 2;
            cp = b0 & 0x0F;
        } else if ((b0 & 0xF8) == 0xF0) {
            extra = 3;
            cp = b0 & 0x07;
        } else {
            // A continuation byte without a lead, or a byte from 0xF8 up, cannot start a sequence.
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // False when the string ends in the middle of a sequence, which keeps the loop below from
        // reading past the end.
        bool ok = i + static_cast<size_t>(extra) < s.size();
        // Each continuation byte adds six bits. E2 82 AC starts with 2, becomes 2 * 64 + 2 = 130,
        // then 130 * 64 + 44 = 8364, which is U+20AC.
        for (int k = 1; ok && k <= extra; ++k) {
            const auto b = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((b & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (b & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are malformed too.
        static constexpr uint32_t minimum[4] = {0, 0x80, 0x800, 0x10000};
        // C0 80, for instance, decodes to 0, below the minimum of 0x80 for two bytes, and is
        // rejected.
        if (ok && (cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)))
            ok = false;
        if (!ok) {
            out.push_back(0xFFFD);
            // Skips only the lead byte, so valid text after it survives: E2 41 yields U+FFFD and
            // then 'A'.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

namespace {

struct Line {
    std::u32string text;
    float width = 0;
};

// Kerning is added between neighbours only, so the width of a joined line is not simply the sum of
// its words' widths. Breaking therefore measures the whole candidate line again.
float Advance(Font& font, const std::u32string& text, float scale) {
    float w = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        w += font.GetGlyph(text[i]).advance;
        if (i + 1 < text.size())
            w += font.Kerning(text[i], text[i + 1]);
    }
    return w * scale;
}

// Breaks one paragraph (no newlines) into lines no wider than `maxWidth`.
void BreakParagraph(Font& font, const std::u32string& para, float scale, float maxWidth, bool wrap,
                    std::vector<Line>& out) {
    if (!wrap) {
        out.push_back({para, Advance(font, para, scale)});
        return;
    }
    Line line;
    size_t i = 0;
    // An empty paragraph leaves at once through the break below and still adds one empty line, so
    // blank lines keep their height.
    while (i <= para.size()) {
        // The next word and the blanks before it.
        size_t wordStart = i;
        while (wordStart < para.size() && para[wordStart] == U' ')
            ++wordStart;
        size_t wordEnd = wordStart;
        while (wordEnd < para.size() && para[wordEnd] != U' ')
            ++wordEnd;
        // Only blanks were left, and they are dropped.
        if (wordStart == wordEnd)
            break;
        const std::u32string gap = para.substr(i, wordStart - i);
        std::u32string word = para.substr(wordStart, wordEnd - wordStart);
        // On an empty line the gap is left out, so when wrapping, blanks at the start of a
        // paragraph disappear.
        const std::u32string joined = line.text.empty() ? word : line.text + gap + word;
        const float joinedWidth = Advance(font, joined, scale);
        // An empty line takes the word even when it is too wide. This guarantees progress: a word
        // moved to a fresh line is not moved again.
        if (joinedWidth <= maxWidth || line.text.empty()) {
            if (joinedWidth <= maxWidth) {
                line.text = joined;
                line.width = joinedWidth;
            } else {
                // A word wider than a line on its own: cut it where it overflows.
                std::u32string piece;
                for (char32_t c : word) {
                    std::u32string longer = piece + c;
                    // A piece keeps at least one character even if that alone is too wide, so no
                    // empty lines arise. If three equal letters fit, "abcdefg" gives "abc" and
                    // "def", and "g" stays open for the next word.
                    if (!piece.empty() && Advance(font, longer, scale) > maxWidth) {
                        out.push_back({piece, Advance(font, piece, scale)});
                        piece.clear();
                        longer = std::u32string(1, c);
                    }
                    piece = std::move(longer);
                }
                line.text = piece;
                line.width = Advance(font, piece, scale);
            }
        } else {
            out.push_back(line);
            line = Line{};
            i = wordStart;  // the word starts the next line, blanks dropped
            continue;
        }
        i = wordEnd;
    }
    out.push_back(line);
}

}  // namespace

TextLayoutResult LayoutText(Font& font, std::string_view utf8, const TextSettings& settings) {
    TextLayoutResult result;
    const float scale = std::max(settings.fontSize, 0.f) / Font::BakeSize;
    if (scale <= 0.f || utf8.empty())
        return result;
    const std::u32string text = DecodeUtf8(utf8);
    const bool wrap = settings.horizontalOverflow == HorizontalWrapMode::Wrap;
    std::vector<Line> lines;
    size_t start = 0;
    while (true) {
        size_t nl = text.find(U'\n', start);
        std::u32string para =
            text.substr(start, nl == std::u32string::npos ? std::u32string::npos : nl - start);
        // Makes CR LF line ends work like plain LF.
        std::erase(para, U'\r');
        BreakParagraph(font, para, scale, settings.extents.x, wrap, lines);
        if (nl == std::u32string::npos)
            break;
        // Text ending in a newline gets one more, empty, line.
        start = nl + 1;
    }

    const float ascent = font.Ascent() * scale;
    const float descent = font.Descent() * scale;  // negative
    const float lineHeight = font.LineHeight() * scale * settings.lineSpacing;
    // There is at least one line, so the subtraction cannot wrap round. With ascent 12, descent -3
    // and line height 18, three lines take 15 + 36 = 51.
    const float textHeight = (ascent - descent) + lineHeight * static_cast<float>(lines.size() - 1);
    float widest = 0;
    for (const Line& l : lines)
        widest = std::max(widest, l.width);
    result.preferredSize = {widest, textHeight};

    // Keep only the lines that fit entirely when truncating.
    size_t shown = lines.size();
    if (settings.verticalOverflow == VerticalWrapMode::Truncate) {
        shown = 0;
        // Tests whether one more line fits. With the same metrics and a height of 40, 15 and 33
        // fit but 51 does not, so two lines stay. The small tolerance absorbs rounding.
        while (shown < lines.size() &&
               (ascent - descent) + lineHeight * static_cast<float>(shown) <= settings.extents.y + 0.01f)
            ++shown;
    }
    const float shownHeight = shown ? (ascent - descent) + lineHeight * static_cast<float>(shown - 1) : 0.f;

    const int column = static_cast<int>(settings.alignment) % 3;  // 0 left, 1 centre, 2 right
    const int row = static_cast<int>(settings.alignment) / 3;     // 0 upper, 1 middle, 2 lower
    // The top edge of the shown block, measured from the bottom. In the middle row, a height of 40
    // with 33 shown gives 36.5, leaving 3.5 above and below.
    float top = settings.extents.y;
    if (row == 1)
        top = (settings.extents.y + shownHeight) * 0.5f;
    else if (row == 2)
        top = shownHeight;

    for (size_t li = 0; li < shown; ++li) {
        const Line& line = lines[li];
        result.lines.push_back(line.text);
        // The first baseline lies one ascent below the top, each further one a line height lower.
        const float baseline = top - ascent - lineHeight * static_cast<float>(li);
        float pen = 0;
        if (column == 1)
            pen = (settings.extents.x - line.width) * 0.5f;
        else if (column == 2)
            pen = settings.extents.x - line.width;
        for (size_t i = 0; i < line.text.size(); ++i) {
            const char32_t c = line.text[i];
            const Font::Glyph& g = font.GetGlyph(c);
            // Glyphs with nothing to draw add no quad but still move the pen below.
            if (g.drawable) {
                PlacedGlyph pg;
                pg.codepoint = c;
                pg.quad = {pen + g.left * scale, baseline + g.bottom * scale, g.width * scale,
                           g.height * scale};
                pg.uv = g.uv;
                result.glyphs.push_back(pg);
            }
            pen += g.advance * scale;
            if (i + 1 < line.text.size())
                pen += font.Kerning(c, line.text[i + 1]) * scale;
        }
    }
    return result;
}

}  // namespace engine
