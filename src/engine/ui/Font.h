#pragma once
// A TrueType font drawn from signed-distance glyphs, so one atlas serves
// every text size with sharp edges. Glyphs are rendered into the atlas on
// first use (any code point the font has; Latin-1 and far beyond), which
// keeps start-up cheap; PrebakeInBackground renders the printable ASCII
// ones of both default fonts on another thread while the game starts, so
// the first frame's text does not wait for them. The atlas also holds a
// white block, so plain rectangles batch with text.
//
// Main thread only (the background bake touches nothing a Font shares).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Result.h"
#include "engine/render/Rect.h"

namespace engine {

class Texture2D;

enum class FontStyle { Normal = 0, Bold = 1 };

class Font {
  public:
    // Glyphs are rendered at this em size, in pixels.
    static constexpr float BakeSize = 32.f;
    // Pixels of distance field around each glyph.
    static constexpr int Padding = 4;

    struct Glyph {
        bool drawable = false;  // false for blanks and glyphs that did not fit
        Rect uv;                // in the atlas, 0..1
        // Quad relative to the pen on the baseline, y up, at BakeSize.
        float left = 0, bottom = 0, width = 0, height = 0;
        float advance = 0;  // at BakeSize
    };

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // DejaVu Sans (regular or bold) from the system fonts; null (logged once)
    // when the file is missing or unreadable. Waits for a background bake
    // still running, and takes over the glyphs it rendered.
    static Font* Default(FontStyle style = FontStyle::Normal);
    // Starts rendering the printable ASCII glyphs (U+0020..U+007E) of both
    // default fonts on a background thread, for Default to take over. Does
    // nothing once called, or once a default font exists.
    static void PrebakeInBackground();
    // A TrueType file; the failure names the file.
    static Result<std::unique_ptr<Font>> Load(const std::filesystem::path& path);

    // The glyph of a code point; missing ones fall back to U+FFFD, then '?'.
    const Glyph& GetGlyph(uint32_t codepoint);
    // Kerning between two code points at BakeSize.
    float Kerning(uint32_t left, uint32_t right) const;
    float Ascent() const { return ascent_; }
    float Descent() const { return descent_; }  // negative
    float LineGap() const { return lineGap_; }
    float LineHeight() const { return ascent_ - descent_ + lineGap_; }

    Texture2D& Atlas() { return *atlas_; }
    Rect WhiteUv() const;

  private:
    Font() = default;

    std::vector<unsigned char> data_;
    struct Info;
    std::unique_ptr<Info> info_;
    float scale_ = 1;
    float ascent_ = 0, descent_ = 0, lineGap_ = 0;
    std::unique_ptr<Texture2D> atlas_;
    std::unordered_map<uint32_t, Glyph> glyphs_;
    int penX_ = 0, penY_ = 0, rowHeight_ = 0;
    bool fullLogged_ = false;
};

}  // namespace engine
