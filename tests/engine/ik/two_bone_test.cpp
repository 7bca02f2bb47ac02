// The bare two-bone solve: exact reach inside the shell it can reach, the
// bend side over a sweep of goals, a straight limb towards goals out of
// reach, and finite results on every degenerate input.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "engine/ik/TwoBoneIk.h"

using namespace engine;
using namespace engine::ik;

namespace {

// A single NaN or infinite component fails the whole vector.
bool Finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Points in the shell |a - b| <= r <= a + b around the origin, kept clear
// of the shell's edges so float rounding cannot push them out of reach.
Vec3 RandomReachable(std::mt19937& rng, float upper, float lower) {
    // The direction comes from here and the distance from the next line. With bones of 0.27 and
    // 0.25 the distance runs from 0.021 to 0.519. Both bones must be at least 1e-3 long, or the
    // lower bound passes the upper one.
    std::uniform_real_distribution<float> unit(-1.f, 1.f);
    std::uniform_real_distribution<float> radius(std::abs(upper - lower) + 1e-3f, upper + lower - 1e-3f);
    Vec3 d;
    // Points outside the unit ball are drawn again, so the cube's corners don't get more than
    // their share of directions. Very short vectors are dropped too, because normalizing them
    // would magnify rounding.
    do {
        d = {unit(rng), unit(rng), unit(rng)};
    } while (glm::length(d) < 0.1f || glm::length(d) > 1.f);
    return glm::normalize(d) * radius(rng);
}

}  // namespace

TEST(TwoBoneIk, ReachesEveryReachableGoalAndBendsTowardsTheHint) {
    // The fixed seed repeats the same goals from run to run, so the index printed by a failing
    // assertion leads back to one goal.
    std::mt19937 rng(7);
    const Vec3 hint{0, 0, 1};
    int bentAway = 0;
    for (int i = 0; i < 1000; ++i) {
        TwoBoneInput in;
        in.root = {0.21f, 1.45f, 0.f};
        in.upperLength = 0.27f;
        in.lowerLength = 0.25f;
        // The root is off the origin here, so a solve that mixed up world positions and offsets
        // from the root would miss.
        in.goal = in.root + RandomReachable(rng, in.upperLength, in.lowerLength);
        in.bendHint = hint;
        const TwoBonePose pose = SolveTwoBone(in);
        ASSERT_TRUE(pose.reachable) << i;
        ASSERT_LT(glm::length(pose.end - in.goal), 1e-4f) << i;
        ASSERT_NEAR(glm::length(pose.middle - in.root), in.upperLength, 1e-5f) << i;
        ASSERT_NEAR(glm::length(pose.end - pose.middle), in.lowerLength, 1e-5f) << i;
        // The elbow's offset from the shoulder-goal line points to the hint's
        // side of it (goals nearly on the hint's line choose a side of their own).
        const Vec3 dir = glm::normalize(in.goal - in.root);
        // Removes the part of the hint that runs along the limb. With dir (0, 0.6, 0.8) the dot
        // product is 0.8 and what remains is (0, -0.48, 0.36), square to dir.
        const Vec3 across = hint - dir * glm::dot(hint, dir);
        // Both vectors are unit length, so this length is the sine of the angle between them; 1e-2
        // skips goals within about 0.6 degrees of the hint's line, on either side.
        if (glm::length(across) > 1e-2f) {
            const Vec3 offset = pose.middle - in.root - dir * glm::dot(pose.middle - in.root, dir);
            // The comparison adds 0 or 1. The small negative bound lets a nearly straight elbow
            // land a rounding error on the wrong side.
            bentAway += glm::dot(offset, across) < -1e-6f;
        }
    }
    EXPECT_EQ(bentAway, 0);
}

TEST(TwoBoneIk, DegenerateInputStaysFinite) {
    // The root keeps its default, which the goals take to be the origin.
    struct Case {
        std::string name;
        float upper, lower;
        Vec3 goal, hint, rest;
    };
    const Vec3 down{0, -1, 0}, back{0, 0, 1};
    // Each row removes something a solve would divide by or normalize: the distance to the goal, a
    // bone length, or the part of the hint across the limb. The far goal strains float range
    // instead.
    const Case cases[] = {
        {"goal on the root", 0.27f, 0.25f, {0, 0, 0}, back, down},
        {"goal on the root, equal bones", 0.3f, 0.3f, {0, 0, 0}, back, down},
        {"zero upper bone", 0.f, 0.25f, {0.1f, -0.2f, 0}, back, down},
        {"zero lower bone", 0.27f, 0.f, {0.1f, -0.2f, 0}, back, down},
        {"both bones zero", 0.f, 0.f, {0.1f, -0.2f, 0}, back, down},
        {"goal far away", 0.27f, 0.25f, {1e6f, -3e6f, 2e5f}, back, down},
        {"goal on the hint line", 0.27f, 0.25f, {0, 0, 0.3f}, back, down},
        {"goal on the hint and rest line", 0.27f, 0.25f, {0, -0.3f, 0}, down, down},
        {"no hint, no rest direction", 0.27f, 0.25f, {0.2f, 0.1f, 0}, {0, 0, 0}, {0, 0, 0}},
        {"negative length", -0.27f, 0.25f, {0.1f, -0.1f, 0}, back, down},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TwoBoneInput in;
        in.upperLength = c.upper;
        in.lowerLength = c.lower;
        in.goal = c.goal;
        in.bendHint = c.hint;
        in.restDirection = c.rest;
        const TwoBonePose pose = SolveTwoBone(in);
        EXPECT_TRUE(Finite(pose.middle) && Finite(pose.end) && Finite(pose.hinge) && Finite(pose.bend));
        // Checking the length as well rules out a zero hinge, which would pass the finite check.
        EXPECT_NEAR(glm::length(pose.hinge), 1.f, 1e-5f);
        EXPECT_NEAR(glm::dot(pose.bend, pose.direction), 0.f, 1e-5f);
    }
}

// With equal bones the inner radius of the shell is 0.3 - 0.3 = 0, so a goal at distance zero is
// still reachable. It gives no direction to aim along, so the rest direction decides where the
// middle goes: 0.3 straight down, with the end folded back onto the root.
TEST(TwoBoneIk, GoalOnTheRootFoldsAlongTheRestDirection) {
    TwoBoneInput in;
    in.upperLength = in.lowerLength = 0.3f;
    in.goal = in.root;
    in.restDirection = {0, -1, 0};
    const TwoBonePose pose = SolveTwoBone(in);
    EXPECT_TRUE(pose.reachable);
    EXPECT_LT(glm::length(pose.end - in.root), 1e-6f);
    EXPECT_LT(glm::length(pose.middle - Vec3{0, -0.3f, 0}), 1e-6f);
}

TEST(TwoBoneIk, UnreachableGoalStraightensTheLimbTowardsIt) {
    // All four lie beyond the full length of 0.52, the nearest being 0.6 away; the third is at
    // about 0.64.
    const Vec3 goals[] = {{2.f, 0.f, 0.f}, {0.f, 5.f, 0.f}, {-0.4f, -0.4f, 0.3f}, {0.6f, 0.f, 0.f}};
    for (const Vec3& goal : goals) {
        SCOPED_TRACE(math::ToString(goal));
        TwoBoneInput in;
        in.upperLength = 0.27f;
        in.lowerLength = 0.25f;
        in.goal = goal;
        const TwoBonePose pose = SolveTwoBone(in);
        const Vec3 dir = glm::normalize(goal);
        EXPECT_FALSE(pose.reachable);
        // A straight limb puts the end at 0.27 + 0.25 = 0.52 along the goal's direction and the
        // middle at 0.27.
        EXPECT_LT(glm::length(pose.end - dir * 0.52f), 1e-5f);
        EXPECT_LT(glm::length(pose.middle - dir * 0.27f), 1e-5f);
    }
}

// Between opposite directions the shortest turn has no unique axis, so the axis pair must settle
// it. The first row needs a half turn about x, the second a half turn about z.
TEST(TwoBoneIk, AlignFramesTurnsOppositeDirectionsWithoutLosingTheAxis) {
    struct Case {
        Vec3 fromDir, fromAxis, toDir, toAxis;
    };
    const Case cases[] = {
        {{0, -1, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}},   // hanging arm swung straight up
        {{0, -1, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}},  // and turned half about itself
        {{0, -1, 0}, {1, 0, 0}, {0.3f, -1, 0.2f}, {0, 0, 1}},
        {{1, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 0, 1}},  // axes on their directions
    };
    for (const Case& c : cases) {
        const Quat q = AlignFrames(c.fromDir, c.fromAxis, c.toDir, c.toAxis);
        ASSERT_TRUE(std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z));
        EXPECT_LT(glm::length(q * glm::normalize(c.fromDir) - glm::normalize(c.toDir)), 1e-5f);
        const Vec3 to = glm::normalize(c.toDir);
        const Vec3 axisAcross = c.toAxis - to * glm::dot(c.toAxis, to);
        // In the last row the target axis lies along the target direction and leaves nothing
        // across it. Normalizing that would divide by zero, so only the direction is checked
        // there.
        if (glm::length(axisAcross) > 1e-3f) {
            EXPECT_LT(
                glm::length(q * PerpendicularTowards(glm::normalize(c.fromDir), c.fromAxis, c.fromAxis) -
                            glm::normalize(axisAcross)),
                1e-5f);
        }
    }
}
