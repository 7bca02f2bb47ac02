/*
 * Gathers the quads of many elements into one vertex list and one index list, divided into batches
 * that each cover a run of indices and a limited set of textures. Every shape goes through
 * AddQuad, which finds a texture slot, converts the corners to pixels with the current frame and
 * extends the last batch.
 */
#include "engine/ui/UiBatch.h"

#include <cmath>

#include "engine/render/TextureCache.h"
#include "engine/ui/Font.h"

namespace engine {
namespace {
// Red goes in the lowest byte and alpha in the highest: (1, 0.5, 0, 1) becomes 0xFF0080FF.
uint32_t Pack(const Color& c) {
    auto b = [](float v) { return static_cast<uint32_t>(std::lround(math::Clamp01(v) * 255.f)); };
    return b(c.r) | (b(c.g) << 8) | (b(c.b) << 16) | (b(c.a) << 24);
}
}  // namespace

void UiBuilder::Clear() {
    vertices_.clear();
    indices_.clear();
    batches_.clear();
}

Texture2D* UiBuilder::SolidTexture() {
    if (Font* f = Font::Default())
        return &f->Atlas();
    return TextureCache::White();
}

// Makes the same choice as SolidTexture, as the two are used together.
Rect UiBuilder::SolidUv() {
    if (Font* f = Font::Default())
        return f->WhiteUv();
    return {0.5f, 0.5f, 0.f, 0.f};
}

// Only the last batch is searched, because new indices are appended to the end and so can belong
// to no other.
int UiBuilder::SlotFor(Texture2D* texture) {
    if (batches_.empty())
        batches_.push_back({static_cast<uint32_t>(indices_.size()), 0, {}, 0});
    UiBatch* b = &batches_.back();
    for (int i = 0; i < b->textureCount; ++i) {
        if (b->textures[static_cast<size_t>(i)] == texture)
            return i;
    }
    if (b->textureCount == UiBatch::MaxTextures) {
        // The new batch starts where the indices now end, keeping the runs adjacent and in drawing
        // order.
        batches_.push_back({static_cast<uint32_t>(indices_.size()), 0, {}, 0});
        b = &batches_.back();
    }
    b->textures[static_cast<size_t>(b->textureCount)] = texture;
    return b->textureCount++;
}

void UiBuilder::AddQuad(const std::array<Vec2, 4>& corners, const std::array<Vec2, 4>& uvs,
                        const Color& color, Texture2D* texture, UiFill fill) {
    // Checked before a slot is taken, so invisible quads neither use up a texture slot nor open a
    // batch.
    if (color.a <= 0.f || !texture)
        return;
    const float slot = static_cast<float>(SlotFor(texture));
    const float kind = fill == UiFill::Text ? 1.f : 0.f;
    const uint32_t packed = Pack(color);
    const auto base = static_cast<uint32_t>(vertices_.size());
    for (size_t i = 0; i < 4; ++i)
        vertices_.push_back({frame_.ToPixels(corners[i]), uvs[i], packed, slot, kind});
    indices_.insert(indices_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    // SlotFor has made sure that a batch exists and that the last one holds the texture.
    batches_.back().indexCount += 6;
}

void UiBuilder::AddRect(const Rect& r, const Rect& uv, const Color& color, Texture2D* texture, UiFill fill) {
    AddQuad({Vec2{r.XMin(), r.YMin()}, Vec2{r.XMin(), r.YMax()}, Vec2{r.XMax(), r.YMax()},
             Vec2{r.XMax(), r.YMin()}},
            {Vec2{uv.XMin(), uv.YMin()}, Vec2{uv.XMin(), uv.YMax()}, Vec2{uv.XMax(), uv.YMax()},
             Vec2{uv.XMax(), uv.YMin()}},
            color, texture, fill);
}

void UiBuilder::AddTriangle(const std::array<Vec2, 3>& c, const std::array<Vec2, 3>& uv, const Color& color,
                            Texture2D* texture) {
    // Repeating the last corner gives the quad's second triangle no area, so only the wanted one
    // shows.
    AddQuad({c[0], c[1], c[2], c[2]}, {uv[0], uv[1], uv[2], uv[2]}, color, texture);
}

}  // namespace engine
