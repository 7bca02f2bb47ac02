/*
 * Checks a gradient's default colour, its blending between unsorted keys and its held end values.
 */
#include <gtest/gtest.h>

#include "pose_v1/GradientObject.h"

namespace pose_v1::testing {
namespace {

TEST(GradientTest, KeysInAnyOrderBlendLinearlyAndHoldBeyondTheEnds) {
    Gradient g;
    EXPECT_EQ(g.Evaluate(0.3f), engine::Color::White()) << "a new gradient is opaque white";
    // Keys are value, then time: red at 0, blue at 1, so 0.25 gives r = 1 - 0.25 = 0.75.
    g.colorKeys = {{{0, 0, 1, 1}, 1.f}, {{1, 0, 0, 1}, 0.f}};
    g.alphaKeys = {{0.f, 0.5f}};
    const engine::Color mid = g.Evaluate(0.25f);
    EXPECT_NEAR(mid.r, 0.75f, 1e-6f);
    EXPECT_NEAR(mid.b, 0.25f, 1e-6f);
    EXPECT_EQ(mid.a, 0.f);
    EXPECT_EQ(g.Evaluate(-1.f).r, 1.f);
    EXPECT_EQ(g.Evaluate(2.f).b, 1.f);
}

}  // namespace
}  // namespace pose_v1::testing
