// The blob shadow mask painted on the CPU: coverage and nearest depth per
// texel, independent of caster order, and nothing left over from the last
// frame's casters.
#include <gtest/gtest.h>

#include "engine/render/ShadowMask.h"

using namespace engine;

namespace {

// The mask spans 0..10 world units across the light on both axes.
const Vec4 kRect{0, 0, 10, 10};

// The texel whose centre lies nearest `p` (world units across the light).
Vec2 At(const ShadowMask& mask, Vec2 p) {
    const int x = static_cast<int>(p.x / kRect.z * ShadowMask::Size);
    const int y = static_cast<int>(p.y / kRect.w * ShadowMask::Size);
    return mask.At(x, y);
}

TEST(ShadowMaskTest, ACasterCoversItsCapsuleSoftlyAndNothingBeyondIt) {
    ShadowMask mask;
    // A segment from (3, 5) to (7, 5), radius 1, depth 2 at one end and 4 at the other.
    mask.Paint({{3, 5, 2, 1}}, {{7, 5, 4, 0}}, kRect, 1.f);
    const struct Case {
        const char* what;
        Vec2 p;
        float coverageAtLeast, coverageAtMost;
    } cases[] = {
        {"on the segment", {5, 5}, 0.99f, 1.f},    {"round the first end", {2.8f, 5}, 0.99f, 1.f},
        {"on the soft edge", {5, 6}, 0.3f, 0.7f},  {"beyond its reach", {5, 7.5f}, 0.f, 0.f},
        {"past the far end", {9.5f, 5}, 0.f, 0.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Vec2 texel = At(mask, c.p);
        EXPECT_GE(texel.x, c.coverageAtLeast);
        EXPECT_LE(texel.x, c.coverageAtMost);
        if (texel.x == 0.f) {
            EXPECT_EQ(texel.y, ShadowMask::EmptyDepth);
        }
    }
    // The depth runs along the segment, stored negated.
    EXPECT_NEAR(At(mask, {3.f, 5}).y, -2.f, 0.05f);
    EXPECT_NEAR(At(mask, {5.f, 5}).y, -3.f, 0.05f);
    EXPECT_NEAR(At(mask, {7.f, 5}).y, -4.f, 0.05f);
}

TEST(ShadowMaskTest, OverlappingCastersKeepTheMostCoverageAndTheNearestDepthInAnyOrder) {
    const Vec4 nearA{4, 2, 1, 1}, nearB{4, 8, 1, 0};   // upright, depth 1
    const Vec4 farA{2, 5, 6, 0.5f}, farB{8, 5, 6, 0};  // across it, depth 6, thinner
    ShadowMask first, second;
    first.Paint({nearA, farA}, {nearB, farB}, kRect, 0.f);
    second.Paint({farA, nearA}, {farB, nearB}, kRect, 0.f);
    EXPECT_EQ(first.Texels(), second.Texels());
    EXPECT_NEAR(At(first, {4, 5}).y, -1.f, 1e-4f) << "the nearer caster's depth where both cover";
    EXPECT_NEAR(At(first, {7, 5}).y, -6.f, 1e-4f) << "the far caster alone";
    EXPECT_GT(At(first, {4.8f, 5}).x, 0.99f) << "inside the near caster, on the far one's edge";
}

TEST(ShadowMaskTest, EachPaintStartsFromAnEmptyMaskAndReportsTheRowsItChanged) {
    ShadowMask mask;
    mask.Paint({{5, 1, 0, 0.5f}}, {{5, 2, 0, 0}}, kRect, 0.f);
    EXPECT_GT(At(mask, {5, 1.5f}).x, 0.99f);
    const int lowFirst = mask.ChangedFirstRow(), lowEnd = mask.ChangedEndRow();
    EXPECT_LE(lowFirst, 1 * ShadowMask::Size / 10);
    EXPECT_GE(lowEnd, 2 * ShadowMask::Size / 10);

    mask.Paint({{5, 8, 0, 0.5f}}, {{5, 9, 0, 0}}, kRect, 0.f);
    EXPECT_EQ(At(mask, {5, 1.5f}), Vec2(0.f, ShadowMask::EmptyDepth)) << "last frame's caster is gone";
    EXPECT_GT(At(mask, {5, 8.5f}).x, 0.99f);
    EXPECT_EQ(mask.ChangedFirstRow(), lowFirst) << "the wiped rows must be sent again";
    EXPECT_GE(mask.ChangedEndRow(), 9 * ShadowMask::Size / 10);

    mask.Paint({}, {}, kRect, 0.f);
    EXPECT_EQ(At(mask, {5, 8.5f}), Vec2(0.f, ShadowMask::EmptyDepth));
    EXPECT_LT(mask.ChangedFirstRow(), mask.ChangedEndRow());
    mask.Paint({}, {}, kRect, 0.f);
    EXPECT_EQ(mask.ChangedFirstRow(), mask.ChangedEndRow()) << "empty twice: nothing to send";
}

}  // namespace
