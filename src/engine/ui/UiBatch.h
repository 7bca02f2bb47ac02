#pragma once
// Collects user-interface quads in screen pixels into as few draws as the
// textures allow: a batch holds up to eight textures, chosen per vertex,
// so text, plain panels (the font atlas's white block) and a few pictures
// go out in one draw. Drawing order is kept: later quads paint over earlier ones.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Rect.h"
#include "engine/ui/Canvas.h"

namespace engine {

class Texture2D;

struct UiVertex {
    Vec2 position;
    Vec2 uv;
    uint32_t color;  // RGBA, 8 bits each
    float slot;      // texture slot of the batch
    float kind;      // 0 colour times texture, 1 signed-distance text
};

struct UiBatch {
    static constexpr int MaxTextures = 8;
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
    std::array<Texture2D*, MaxTextures> textures{};
    int textureCount = 0;
};

enum class UiFill { Texture, Text };

class UiBuilder {
  public:
    void Clear();
    // The frame later quads are placed in (their coordinates are layout coordinates of it).
    void SetFrame(const UiFrame& frame) { frame_ = frame; }
    const UiFrame& Frame() const { return frame_; }

    // Corners in order bottom-left, top-left, top-right, bottom-right.
    void AddQuad(const std::array<Vec2, 4>& corners, const std::array<Vec2, 4>& uvs, const Color& color,
                 Texture2D* texture, UiFill fill = UiFill::Texture);
    void AddRect(const Rect& rect, const Rect& uv, const Color& color, Texture2D* texture,
                 UiFill fill = UiFill::Texture);
    void AddTriangle(const std::array<Vec2, 3>& corners, const std::array<Vec2, 3>& uvs, const Color& color,
                     Texture2D* texture);

    // The texture and uv of a plain, untextured rectangle.
    static Texture2D* SolidTexture();
    static Rect SolidUv();

    const std::vector<UiVertex>& Vertices() const { return vertices_; }
    const std::vector<uint32_t>& Indices() const { return indices_; }
    const std::vector<UiBatch>& Batches() const { return batches_; }
    int QuadCount() const { return static_cast<int>(indices_.size() / 6); }

  private:
    int SlotFor(Texture2D* texture);

    UiFrame frame_{{0, 0, 0, 0}, UiMatrix(1.f), 1.f};
    std::vector<UiVertex> vertices_;
    std::vector<uint32_t> indices_;
    std::vector<UiBatch> batches_;
};

}  // namespace engine
