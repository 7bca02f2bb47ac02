#pragma once
// The blob shadow mask: across the light, how much the casters cover each
// texel and how deep along the light the nearest of them lies there. It is
// painted here on the CPU and sampled by the lit surfaces (see
// BuiltinShaders): a few thousand texels of capsule distance cost a fraction
// of a millisecond, where drawing them on a software rasteriser compiled a
// program and a blend state of their own on the first frame.
//
// Casters are given in mask space: xy across the light (world units), z the
// depth along the light past the mask's nearest caster, w the radius (on the
// segment's first end). Each paints a soft capsule around its segment; where
// casters overlap, a texel keeps the most coverage and, separately, the
// nearest depth, whatever their order.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class ShadowMask {
  public:
    static constexpr int Size = 256;
    static constexpr int MaxCasters = 64;
    // What a texel no caster reaches holds: no coverage, no caster anywhere
    // along the light (the depth is stored negated, so nearer is larger).
    static constexpr float EmptyDepth = -1e4f;

    ShadowMask();

    // Paints the casters (segment ends `a` and `b`, see above) over a mask
    // spanning `rect` (xy: origin, zw: size, world units across the light)
    // after wiping what the last Paint left. `softness` 0..1 widens the edge.
    void Paint(const std::vector<Vec4>& a, const std::vector<Vec4>& b, const Vec4& rect, float softness);

    // Coverage and negated depth per texel, row by row from the bottom.
    const std::vector<float>& Texels() const { return texels_; }
    Vec2 At(int x, int y) const;
    // The rows [first, end) that differ from an empty mask or from the last
    // Paint before this one: what a copy of the mask must take again.
    int ChangedFirstRow() const { return changedFirst_; }
    int ChangedEndRow() const { return changedEnd_; }

  private:
    std::vector<float> texels_;
    int paintedFirst_ = 0, paintedEnd_ = 0;
    int changedFirst_ = 0, changedEnd_ = 0;
};

}  // namespace engine
