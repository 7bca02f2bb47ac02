#include "rope_v2/PoseClipHolder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace rope_v2 {
namespace {

// The least lift that brings a limb end within a rope's reach of its top:
// the end moves straight up, so only a sideways offset beyond the reach
// leaves no answer, and an end already inside needs a negative lift.
TEST(PoseClipHolderLift, LiftsAnEndJustIntoItsRopesReach) {
    struct Case {
        const char* what;
        engine::Vec2 offset;  // of the end from the rope's top
        float reach;
        float lift;  // NaN: none
    };
    const float none = std::nanf("");
    const Case cases[] = {
        {"straight below, too low", {0.f, -1.2f}, 1.f, 0.2f},
        {"below and aside", {0.6f, -1.2f}, 1.f, 0.4f},
        {"already inside", {0.f, -0.5f}, 1.f, -0.5f},
        {"above the top, too high", {0.f, 1.5f}, 1.f, -2.5f},
        {"aside beyond the reach", {1.1f, -0.3f}, 1.f, none},
        {"no reach", {0.f, -0.3f}, 0.f, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const float lift = PoseClipHolder::LiftToReach(c.offset, c.reach);
        if (std::isnan(c.lift)) {
            EXPECT_TRUE(std::isnan(lift)) << lift;
            continue;
        }
        EXPECT_NEAR(lift, c.lift, 1e-5f);
        EXPECT_NEAR(glm::length(c.offset + engine::Vec2(0.f, lift)), c.reach, 1e-5f);
    }
}

}  // namespace
}  // namespace rope_v2
