#include "engine/ui/Font.h"

#include <stb_truetype.h>

#include <map>

#include "engine/core/FileRead.h"
#include "engine/core/Log.h"
#include "engine/render/Texture2D.h"

namespace engine {
namespace {
constexpr int AtlasSize = 1024;
constexpr int WhiteBlock = 4;
}  // namespace

struct Font::Info {
    stbtt_fontinfo font;
};

Font::~Font() = default;

Font* Font::Default(FontStyle style) {
    static std::map<FontStyle, std::unique_ptr<Font>> fonts;
    static std::map<FontStyle, bool> failed;
    if (auto it = fonts.find(style); it != fonts.end())
        return it->second.get();
    if (failed[style])
        return nullptr;
    const std::filesystem::path path = style == FontStyle::Bold
                                           ? "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
                                           : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    Result<std::unique_ptr<Font>> loaded = Load(path);
    if (!loaded) {
        Log::Error("Font not available, text will not show: {} (install fonts-dejavu-core)", loaded.error());
        failed[style] = true;
        return nullptr;
    }
    Font* raw = loaded->get();
    fonts.emplace(style, std::move(*loaded));
    return raw;
}

Result<std::unique_ptr<Font>> Font::Load(const std::filesystem::path& path) {
    Result<std::vector<uint8_t>> bytes = ReadFileBytes(path);
    if (!bytes)
        return Error{"\"" + path.string() + "\": cannot open the font file"};
    std::unique_ptr<Font> f(new Font());
    f->data_ = std::move(*bytes);
    f->info_ = std::make_unique<Info>();
    const int offset = f->data_.empty() ? -1 : stbtt_GetFontOffsetForIndex(f->data_.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&f->info_->font, f->data_.data(), offset)) {
        return Error{"\"" + path.string() + "\": not a TrueType font"};
    }
    f->scale_ = stbtt_ScaleForMappingEmToPixels(&f->info_->font, BakeSize);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&f->info_->font, &ascent, &descent, &gap);
    f->ascent_ = static_cast<float>(ascent) * f->scale_;
    f->descent_ = static_cast<float>(descent) * f->scale_;
    f->lineGap_ = static_cast<float>(gap) * f->scale_;

    f->atlas_ = std::make_unique<Texture2D>(AtlasSize, AtlasSize);
    f->atlas_->SetName(path.stem().string() + " atlas");
    auto& px = f->atlas_->MutablePixels();
    for (int y = 0; y < WhiteBlock; ++y) {
        for (int x = 0; x < WhiteBlock; ++x) {
            uint8_t* p = &px[(static_cast<size_t>(y) * AtlasSize + static_cast<size_t>(x)) * 4];
            p[0] = p[1] = p[2] = p[3] = 255;
        }
    }
    f->penX_ = WhiteBlock + 2;
    return f;
}

Rect Font::WhiteUv() const {
    // The centre of the block, away from filtered edges.
    const float c = (static_cast<float>(WhiteBlock) * 0.5f) / AtlasSize;
    return {c, c, 0.f, 0.f};
}

bool Font::Place(int w, int h, int& x, int& y) {
    if (w + 1 > AtlasSize || h + 1 > AtlasSize)
        return false;
    if (penX_ + w + 1 > AtlasSize) {
        penX_ = 0;
        penY_ += rowHeight_ + 1;
        rowHeight_ = 0;
    }
    if (penY_ + h + 1 > AtlasSize)
        return false;
    x = penX_;
    y = penY_;
    penX_ += w + 1;
    rowHeight_ = std::max(rowHeight_, h);
    return true;
}

const Font::Glyph& Font::GetGlyph(uint32_t codepoint) {
    if (auto it = glyphs_.find(codepoint); it != glyphs_.end())
        return it->second;
    const stbtt_fontinfo* font = &info_->font;
    const int cp = static_cast<int>(codepoint);
    if (stbtt_FindGlyphIndex(font, cp) == 0 && codepoint != 0xFFFD && codepoint != '?' && codepoint > 32) {
        const uint32_t fallback = stbtt_FindGlyphIndex(font, 0xFFFD) ? 0xFFFD : '?';
        Glyph g = GetGlyph(fallback);
        return glyphs_.emplace(codepoint, g).first->second;
    }
    Glyph g;
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(font, cp, &advance, &bearing);
    g.advance = static_cast<float>(advance) * scale_;
    int w = 0, h = 0, xoff = 0, yoff = 0;
    unsigned char* sdf = stbtt_GetCodepointSDF(font, scale_, cp, Padding, 128,
                                               128.f / static_cast<float>(Padding), &w, &h, &xoff, &yoff);
    int ax = 0, ay = 0;
    if (sdf && w > 0 && h > 0 && Place(w, h, ax, ay)) {
        auto& px = atlas_->MutablePixels();
        // The bitmap's first row is its top; atlas rows run upwards.
        for (int row = 0; row < h; ++row) {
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
        g.bottom = -static_cast<float>(yoff + h);
    } else if (sdf && w > 0 && h > 0 && !fullLogged_) {
        Log::Warning("Font atlas is full; further new characters will not show");
        fullLogged_ = true;
    }
    if (sdf)
        stbtt_FreeSDF(sdf, nullptr);
    return glyphs_.emplace(codepoint, g).first->second;
}

float Font::Kerning(uint32_t left, uint32_t right) const {
    return static_cast<float>(
               stbtt_GetCodepointKernAdvance(&info_->font, static_cast<int>(left), static_cast<int>(right))) *
           scale_;
}

}  // namespace engine
