/*
 * Renders glyphs as distance fields into one square atlas and remembers where each went. Load
 * reads the file, sets up the metrics and starts the atlas with its white block; GetGlyph adds
 * glyphs on first use through RenderGlyph, which asks a Sheet for room. Prebake runs the same
 * rendering on a background thread into plain buffers, and Default joins that thread before moving
 * the buffers into the font. The pen position must travel with the pixels, since it marks where
 * free space begins.
 */
#include "engine/ui/Font.h"

#include <stb_truetype.h>

#include <map>
#include <thread>

#include "engine/core/FileRead.h"
#include "engine/core/Log.h"
#include "engine/render/Texture2D.h"

namespace engine {
namespace {
constexpr int AtlasSize = 1024;
constexpr int WhiteBlock = 4;

std::filesystem::path DefaultPath(FontStyle style) {
    return style == FontStyle::Bold ? "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
                                    : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

// An atlas being filled: its pixels (RGBA, rows upwards) and where the next
// glyph goes.
struct Sheet {
    std::vector<uint8_t>* pixels = nullptr;
    int penX = 0, penY = 0, rowHeight = 0;

    // Fills rows from left to right, with one spare pixel after each glyph and between rows so
    // that neighbours do not bleed into each other when filtered. With the pen at x 1000, a glyph
    // 30 wide needs 1031 of 1024 pixels, so it goes to x 0 of a new row, rowHeight + 1 further up.
    bool Place(int w, int h, int& x, int& y) {
        // Refused before the pen moves, since no row could ever hold it.
        if (w + 1 > AtlasSize || h + 1 > AtlasSize)
            return false;
        if (penX + w + 1 > AtlasSize) {
            penX = 0;
            penY += rowHeight + 1;
            rowHeight = 0;
        }
        // The pen stays where it is on this failure, so a lower glyph may still fit later.
        if (penY + h + 1 > AtlasSize)
            return false;
        x = penX;
        y = penY;
        penX += w + 1;
        rowHeight = std::max(rowHeight, h);
        return true;
    }
};

// The white block in the corner of a new atlas.
void StartSheet(std::vector<uint8_t>& pixels, Sheet& sheet) {
    const size_t size = static_cast<size_t>(AtlasSize) * AtlasSize * 4;
    if (pixels.size() != size)
        pixels.assign(size, 0);
    for (int y = 0; y < WhiteBlock; ++y) {
        for (int x = 0; x < WhiteBlock; ++x) {
            uint8_t* p = &pixels[(static_cast<size_t>(y) * AtlasSize + static_cast<size_t>(x)) * 4];
            p[0] = p[1] = p[2] = p[3] = 255;
        }
    }
    sheet.pixels = &pixels;
    // The block covers columns 0 to 3, so starting at 6 leaves two empty columns beside it.
    sheet.penX = WhiteBlock + 2;
}

// Renders the distance field of glyph `cp` into the sheet; `full` when it
// had no room left for it.
Font::Glyph RenderGlyph(const stbtt_fontinfo& font, float scale, int cp, Sheet& sheet, bool& full) {
    Font::Glyph g;
    full = false;
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(&font, cp, &advance, &bearing);
    g.advance = static_cast<float>(advance) * scale;
    int w = 0, h = 0, xoff = 0, yoff = 0;
    // The outline gets the value 128 and each pixel outwards takes off 128 / 4 = 32, so the field
    // reaches 0 at the padding's edge. A blank such as a space yields no bitmap; its glyph keeps
    // the advance and stays undrawable.
    unsigned char* sdf =
        stbtt_GetCodepointSDF(&font, scale, cp, Font::Padding, 128, 128.f / static_cast<float>(Font::Padding),
                              &w, &h, &xoff, &yoff);
    int ax = 0, ay = 0;
    if (sdf && w > 0 && h > 0 && sheet.Place(w, h, ax, ay)) {
        std::vector<uint8_t>& px = *sheet.pixels;
        // The bitmap's first row is its top; atlas rows run upwards.
        for (int row = 0; row < h; ++row) {
            // With 10 rows, bitmap row 0 lands on atlas row ay + 9.
            const int atlasRow = ay + (h - 1 - row);
            for (int col = 0; col < w; ++col) {
                const uint8_t v = sdf[row * w + col];
                uint8_t* p =
                    &px[(static_cast<size_t>(atlasRow) * AtlasSize + static_cast<size_t>(ax + col)) * 4];
                p[0] = p[1] = p[2] = p[3] = v;
            }
        }
        g.drawable = true;
        g.uv = {static_cast<float>(ax) / AtlasSize, static_cast<float>(ay) / AtlasSize,
                static_cast<float>(w) / AtlasSize, static_cast<float>(h) / AtlasSize};
        g.left = static_cast<float>(xoff);
        g.width = static_cast<float>(w);
        g.height = static_cast<float>(h);
        // stb_truetype measures yoff downwards from the baseline to the bitmap's top: a yoff of
        // -20 and a height of 24 put the bottom at -4, below the baseline.
        g.bottom = -static_cast<float>(yoff + h);
    } else if (sdf && w > 0 && h > 0) {
        full = true;
    }
    if (sdf)
        stbtt_FreeSDF(sdf, nullptr);
    return g;
}

// What a background bake leaves for Default: per style, an atlas and the
// glyphs in it.
struct PrebakedStyle {
    bool ok = false;
    std::vector<uint8_t> pixels;
    Sheet sheet;
    std::unordered_map<uint32_t, Font::Glyph> glyphs;
};

// The default fonts and the background bake. The thread is declared last so
// it is joined before the rest goes at exit.
struct Defaults {
    std::map<FontStyle, std::unique_ptr<Font>> fonts;
    std::map<FontStyle, bool> failed;
    PrebakedStyle prebaked[2];
    bool prebakeStarted = false;
    std::thread prebake;
    ~Defaults() {
        // Destroying a std::thread that is still joinable ends the program, so a bake nobody
        // waited for is joined here.
        if (prebake.joinable())
            prebake.join();
    }
};

Defaults& TheDefaults() {
    static Defaults defaults;
    return defaults;
}

// Runs on the background thread: touches only its own files and `out`.
void Prebake(PrebakedStyle (&out)[2]) {
    for (FontStyle style : {FontStyle::Normal, FontStyle::Bold}) {
        PrebakedStyle& baked = out[static_cast<int>(style)];
        Result<std::vector<uint8_t>> bytes = ReadFileBytes(DefaultPath(style));
        // Keeps pointers into the file's bytes, so those must outlive its use.
        stbtt_fontinfo font;
        const int offset = !bytes || bytes->empty() ? -1 : stbtt_GetFontOffsetForIndex(bytes->data(), 0);
        if (offset < 0 || !stbtt_InitFont(&font, bytes->data(), offset))
            continue;  // Default reports it when it loads the file itself
        const float scale = stbtt_ScaleForMappingEmToPixels(&font, Font::BakeSize);
        StartSheet(baked.pixels, baked.sheet);
        for (int cp = 0x20; cp <= 0x7E; ++cp) {
            // The space is let through even without a glyph of its own, matching the test in
            // GetGlyph.
            if (stbtt_FindGlyphIndex(&font, cp) == 0 && cp > 32)
                continue;  // left to GetGlyph's fallback
            bool full = false;
            Font::Glyph g = RenderGlyph(font, scale, cp, baked.sheet, full);
            // The characters left out are tried again by GetGlyph, which also logs the full atlas.
            if (full)
                break;
            baked.glyphs.emplace(static_cast<uint32_t>(cp), g);
        }
        baked.ok = true;
    }
}

}  // namespace

struct Font::Info {
    stbtt_fontinfo font;
};

// Defined here because Info is incomplete in the header, and unique_ptr needs the whole type to
// delete it.
Font::~Font() = default;

void Font::PrebakeInBackground() {
    Defaults& d = TheDefaults();
    if (d.prebakeStarted || !d.fonts.empty())
        return;
    d.prebakeStarted = true;
    // The reference stays valid because the defaults are static and their destructor joins the
    // thread.
    d.prebake = std::thread([&d] { Prebake(d.prebaked); });
}

Font* Font::Default(FontStyle style) {
    Defaults& d = TheDefaults();
    if (auto it = d.fonts.find(style); it != d.fonts.end())
        return it->second.get();
    if (d.failed[style])
        return nullptr;
    // The baked data may be read only once the thread has ended. One thread bakes both styles, so
    // the first call waits for both.
    if (d.prebake.joinable())
        d.prebake.join();
    Result<std::unique_ptr<Font>> loaded = Load(DefaultPath(style));
    if (!loaded) {
        Log::Error("Font not available, text will not show: {} (install fonts-dejavu-core)", loaded.error());
        d.failed[style] = true;
        return nullptr;
    }
    Font* raw = loaded->get();
    PrebakedStyle& baked = d.prebaked[static_cast<int>(style)];
    if (baked.ok) {
        // The same file rendered the same way: its glyphs and their atlas.
        raw->atlas_->MutablePixels() = std::move(baked.pixels);
        raw->glyphs_ = std::move(baked.glyphs);
        // Without the baked pen position, the next new glyph would be drawn over the baked ones.
        raw->penX_ = baked.sheet.penX;
        raw->penY_ = baked.sheet.penY;
        raw->rowHeight_ = baked.sheet.rowHeight;
        // Frees what is left and clears ok, so the moved-from buffers are not taken over again.
        baked = PrebakedStyle{};
    }
    d.fonts.emplace(style, std::move(*loaded));
    return raw;
}

Result<std::unique_ptr<Font>> Font::Load(const std::filesystem::path& path) {
    Result<std::vector<uint8_t>> bytes = ReadFileBytes(path);
    if (!bytes)
        return Error{"\"" + path.string() + "\": cannot open the font file"};
    std::unique_ptr<Font> f(new Font());
    // Moved to its final place before stbtt_InitFont, which keeps a pointer to these bytes.
    f->data_ = std::move(*bytes);
    f->info_ = std::make_unique<Info>();
    const int offset = f->data_.empty() ? -1 : stbtt_GetFontOffsetForIndex(f->data_.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&f->info_->font, f->data_.data(), offset)) {
        return Error{"\"" + path.string() + "\": not a TrueType font"};
    }
    // Turns font units into pixels: at 2048 units per em it is 32 / 2048, so an advance of 1024
    // units becomes 16 pixels.
    f->scale_ = stbtt_ScaleForMappingEmToPixels(&f->info_->font, BakeSize);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&f->info_->font, &ascent, &descent, &gap);
    f->ascent_ = static_cast<float>(ascent) * f->scale_;
    f->descent_ = static_cast<float>(descent) * f->scale_;
    f->lineGap_ = static_cast<float>(gap) * f->scale_;

    f->atlas_ = std::make_unique<Texture2D>(AtlasSize, AtlasSize);
    f->atlas_->SetName(path.stem().string() + " atlas");
    Sheet sheet;
    StartSheet(f->atlas_->MutablePixels(), sheet);
    // The other pen fields already match, as a new sheet starts at row 0 with height 0.
    f->penX_ = sheet.penX;
    return f;
}

Rect Font::WhiteUv() const {
    // The centre of the block, away from filtered edges.
    const float c = (static_cast<float>(WhiteBlock) * 0.5f) / AtlasSize;
    // Zero size makes all corners of a rectangle sample this one point, 2 pixels into the block.
    return {c, c, 0.f, 0.f};
}

// The reference stays good while more glyphs are added, because an unordered_map does not move its
// elements when it grows.
const Font::Glyph& Font::GetGlyph(uint32_t codepoint) {
    if (auto it = glyphs_.find(codepoint); it != glyphs_.end())
        return it->second;
    const stbtt_fontinfo* font = &info_->font;
    const int cp = static_cast<int>(codepoint);
    // U+FFFD, '?' and code points up to 32 are excluded, so the recursive call cannot fall back
    // again. The copy is stored under the requested code point, which makes the next lookup
    // direct.
    if (stbtt_FindGlyphIndex(font, cp) == 0 && codepoint != 0xFFFD && codepoint != '?' && codepoint > 32) {
        const uint32_t fallback = stbtt_FindGlyphIndex(font, 0xFFFD) ? 0xFFFD : '?';
        Glyph g = GetGlyph(fallback);
        return glyphs_.emplace(codepoint, g).first->second;
    }
    // Works on a copy of the pen, which must be written back afterwards or the next glyph would
    // land on this one.
    Sheet sheet{&atlas_->MutablePixels(), penX_, penY_, rowHeight_};
    bool full = false;
    const Glyph g = RenderGlyph(*font, scale_, cp, sheet, full);
    penX_ = sheet.penX;
    penY_ = sheet.penY;
    rowHeight_ = sheet.rowHeight;
    if (full && !fullLogged_) {
        Log::Warning("Font atlas is full; further new characters will not show");
        fullLogged_ = true;
    }
    // A glyph that did not fit is stored too: it keeps its advance, so the text keeps its spacing,
    // and it is not rendered again.
    return glyphs_.emplace(codepoint, g).first->second;
}

float Font::Kerning(uint32_t left, uint32_t right) const {
    return static_cast<float>(
               stbtt_GetCodepointKernAdvance(&info_->font, static_cast<int>(left), static_cast<int>(right))) *
           scale_;
}

}  // namespace engine
