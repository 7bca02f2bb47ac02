/*
 * Paints soft capsules into a grid of coverage and negated depth, two floats per texel. Paint
 * first wipes the rows the previous call painted, then visits only the texels near each caster and
 * keeps the larger value of each channel. It ends by joining the wiped and painted rows into the
 * range a copy must refresh. Row ranges exclude their end.
 */
#include "engine/render/ShadowMask.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

float SmoothStep(float edge0, float edge1, float x) {
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.f, 1.f);
    return t * t * (3.f - 2.f * t);
}

}  // namespace

ShadowMask::ShadowMask() : texels_(static_cast<size_t>(Size) * Size * 2) {
    for (size_t i = 0; i < texels_.size(); i += 2) {
        texels_[i] = 0.f;
        texels_[i + 1] = EmptyDepth;
    }
}

Vec2 ShadowMask::At(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * Size + static_cast<size_t>(x)) * 2;
    return {texels_[i], texels_[i + 1]};
}

void ShadowMask::Paint(const std::vector<Vec4>& a, const std::vector<Vec4>& b, const Vec4& rect,
                       float softness) {
    for (int y = paintedFirst_; y < paintedEnd_; ++y) {
        float* row = &texels_[static_cast<size_t>(y) * Size * 2];
        for (int x = 0; x < Size; ++x) {
            row[x * 2] = 0.f;
            row[x * 2 + 1] = EmptyDepth;
        }
    }
    const int wipedFirst = paintedFirst_, wipedEnd = paintedEnd_;
    // An inverted range, so the first caster's min and max set it; if none paints, it is turned
    // into 0, 0 below.
    paintedFirst_ = Size;
    paintedEnd_ = 0;
    const float texel = 1.f / static_cast<float>(Size);
    const size_t count = std::min({a.size(), b.size(), static_cast<size_t>(MaxCasters)});
    // The size is a divisor below, so a flat or negative one paints nothing, though the wipe has
    // still happened.
    if (rect.z > 0.f && rect.w > 0.f) {
        for (size_t i = 0; i < count; ++i) {
            const Vec2 pa(a[i]), pb(b[i]);
            const float r = a[i].w;
            // The soft edge's half width, and how far out from the segment
            // any coverage reaches (with a little to spare).
            const float pen = r * (0.1f + 0.6f * softness) + 0.02f + 0.08f * softness;
            // With r 0.5 and softness 0.5, pen is 0.26: full coverage up to 0.24 from the segment,
            // none from 0.76 on.
            const float reach = r + pen + 1e-3f;
            const Vec2 lo = glm::min(pa, pb) - Vec2(reach), hi = glm::max(pa, pb) + Vec2(reach);
            // Texels whose centres lie inside the reach.
            auto first = [&](float v, float origin, float size) {
                // Gives the first texel whose centre is at or past v: for origin 0 and size 256,
                // 10.2 gives 10, whose centre is 10.5. Used for both ends, which makes the upper
                // one exclusive.
                return std::clamp(static_cast<int>(std::ceil((v - origin) / size * Size - 0.5f)), 0, Size);
            };
            const int x0 = first(lo.x, rect.x, rect.z), x1 = first(hi.x, rect.x, rect.z);
            const int y0 = first(lo.y, rect.y, rect.w), y1 = first(hi.y, rect.y, rect.w);
            if (x0 >= x1 || y0 >= y1)
                continue;
            paintedFirst_ = std::min(paintedFirst_, y0);
            paintedEnd_ = std::max(paintedEnd_, y1);
            const Vec2 ab = pb - pa;
            // Two equal ends would divide by zero; with this floor h is 0 and the capsule becomes
            // a disc.
            const float length2 = std::max(glm::dot(ab, ab), 1e-8f);
            const float outer2 = (r + pen) * (r + pen);
            for (int y = y0; y < y1; ++y) {
                const float py = rect.y + (static_cast<float>(y) + 0.5f) * texel * rect.w;
                float* row = &texels_[static_cast<size_t>(y) * Size * 2];
                for (int x = x0; x < x1; ++x) {
                    const Vec2 p(rect.x + (static_cast<float>(x) + 0.5f) * texel * rect.z, py);
                    const float h = std::clamp(glm::dot(p - pa, ab) / length2, 0.f, 1.f);
                    const Vec2 off = p - (pa + ab * h);
                    const float d2 = glm::dot(off, off);
                    if (d2 >= outer2)
                        continue;  // past the soft edge: no coverage
                    const float c = 1.f - SmoothStep(r - pen, r + pen, std::sqrt(d2));
                    if (c <= 0.002f)
                        continue;
                    row[x * 2] = std::max(row[x * 2], c);
                    // Stored negated, depths 2 and 5 become -2 and -5, and max keeps -2, the
                    // nearer.
                    row[x * 2 + 1] = std::max(row[x * 2 + 1], -(a[i].z + (b[i].z - a[i].z) * h));
                }
            }
        }
    }
    if (paintedFirst_ >= paintedEnd_)
        paintedFirst_ = paintedEnd_ = 0;
    // Rows wiped or painted now: an empty range adds none.
    if (wipedFirst >= wipedEnd) {
        changedFirst_ = paintedFirst_;
        changedEnd_ = paintedEnd_;
    } else if (paintedFirst_ >= paintedEnd_) {
        changedFirst_ = wipedFirst;
        changedEnd_ = wipedEnd;
    } else {
        // Wiped rows 10 to 20 and painted rows 15 to 40 give 10 to 40.
        changedFirst_ = std::min(wipedFirst, paintedFirst_);
        changedEnd_ = std::max(wipedEnd, paintedEnd_);
    }
}

}  // namespace engine
