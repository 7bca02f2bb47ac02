/*
 * Checks the seeded random generator: the exact numbers a seed gives, the restart of a sequence,
 * and the bounds and evenness of its ranges and shapes. Each test seeds its own generator with a
 * constant, so the statistical checks see the same draws in every run and can't fail by chance.
 * One test also reseeds the global generator and expects the same sequence from it.
 */
#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <vector>

#include "engine/core/EngineContext.h"

namespace engine {
namespace {

// Replays recorded with a seed must draw the same numbers on every machine
// and build; these values come from an independent implementation of the
// seeding and the generator.
TEST(Random, SeedGivesAFixedSequence) {
    // Compared exactly, so any change to the seeding or to the generator's step shows here before
    // it breaks a recorded replay.
    const std::vector<std::pair<uint64_t, std::vector<uint32_t>>> cases = {
        {0, {3737715805u, 2584255861u, 2876756834u, 3286328325u, 1553311962u}},
        {42, {1776835114u, 4165204688u, 17111135u, 2317295270u, 2792088233u}},
    };
    for (const auto& [seed, expected] : cases) {
        SCOPED_TRACE(seed);
        Random random(seed);
        std::vector<uint32_t> drawn;
        for (size_t i = 0; i < expected.size(); ++i)
            drawn.push_back(random.NextUInt());
        EXPECT_EQ(drawn, expected);
    }
}

TEST(Random, InitStateRestartsTheSequenceAndSeedsDiffer) {
    // Mixes every kind of draw, so the comparison covers how much of the sequence each kind uses
    // up. One call returns 64 numbers: 8 rounds of 3 single values and 5 coordinates.
    const auto draw = [](Random& r) {
        std::vector<float> v;
        for (int i = 0; i < 8; ++i) {
            v.push_back(r.Value());
            v.push_back(r.Range(-3.f, 7.f));
            v.push_back(static_cast<float>(r.Range(0, 1000)));
            const Vec2 c = r.InsideUnitCircle();
            const Vec3 s = r.OnUnitSphere();
            v.insert(v.end(), {c.x, c.y, s.x, s.y, s.z});
        }
        return v;
    };
    Random a(7);
    const auto first = draw(a);
    // The generator is 64 values into its sequence by now, so InitState has to reset all of its
    // state to match the first run.
    a.InitState(7);
    EXPECT_EQ(draw(a), first);
    Random b(8);
    EXPECT_NE(draw(b), first);

    EngineContext engine;
    // Reseeded before use, so it doesn't matter what the global generator has drawn before.
    Random::Global().InitState(7);
    EXPECT_EQ(draw(Random::Global()), first);
}

TEST(Random, IntRangeStaysInsideAndCoversTheRangeEvenly) {
    struct Case {
        int min, maxExclusive;
        // 64 bits wide because the last case spans 4294967295 values, more than an int can hold.
        int64_t lo, hi;  // expected inclusive bounds
    };
    // Equal bounds return that bound: {5, 5} gives 5, although a range with an exclusive end would
    // be empty.
    const std::vector<Case> cases = {
        {0, 1, 0, 0},
        {0, 10, 0, 9},
        {-5, 5, -5, 4},
        {5, 5, 5, 5},
        {5, 0, 1, 5},  // reversed bounds: (maxExclusive, min]
        {INT_MIN, INT_MAX, INT_MIN, INT_MAX - 1},
    };
    Random random(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.min << ".." << c.maxExclusive);
        std::map<int, int> counts;
        const int draws = 20000;
        for (int i = 0; i < draws; ++i) {
            const int v = random.Range(c.min, c.maxExclusive);
            // Stops at the first bad value instead of reporting up to 20000 of them.
            ASSERT_GE(v, c.lo);
            ASSERT_LE(v, c.hi);
            ++counts[v];
        }
        const int64_t width = c.hi - c.lo + 1;
        // Coverage can only be counted for narrow ranges. 20000 draws can't touch every int, so
        // the full range is checked for its bounds alone.
        if (width <= 10) {
            ASSERT_EQ(static_cast<int64_t>(counts.size()), width) << "some value never drawn";
            for (const auto& [value, n] : counts) {
                // The tolerance is a tenth of the expected count: for ten values, 2000 draws each,
                // give or take 200.
                EXPECT_NEAR(n, draws / static_cast<double>(width), draws / width * 0.1) << value;
            }
        }
    }
}

TEST(Random, FloatRangeIsInclusiveAndValueSpansZeroToOne) {
    Random random(3);
    double sum = 0;
    // Each starts at the far end of the range, so the first draw replaces both.
    float lowest = 1, highest = 0;
    for (int i = 0; i < 100000; ++i) {
        const float v = random.Value();
        ASSERT_GE(v, 0.f);
        ASSERT_LE(v, 1.f);
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
        sum += v;
    }
    EXPECT_NEAR(sum / 100000, 0.5, 0.01);
    EXPECT_LT(lowest, 0.001f);
    EXPECT_GT(highest, 0.999f);

    // Covers reversed and equal bounds, and 0.1 to 0.3, which floats can't hold exactly. The
    // checks below have no tolerance, so rounding must not carry a result past a bound.
    const std::vector<std::pair<float, float>> ranges = {
        {-3.f, 7.f}, {7.f, -3.f}, {0.1f, 0.3f}, {2.5f, 2.5f}};
    for (const auto& [a, b] : ranges) {
        SCOPED_TRACE(::testing::Message() << a << ".." << b);
        for (int i = 0; i < 10000; ++i) {
            const float v = random.Range(a, b);
            ASSERT_GE(v, std::min(a, b));
            ASSERT_LE(v, std::max(a, b));
        }
    }
    EXPECT_EQ(random.Range(2.5f, 2.5f), 2.5f);
}

TEST(Random, ShapesHaveTheRightRadiusAndNoFavouredSide) {
    Random random(11);
    Vec2 circleSum{0, 0};
    Vec3 sphereSum{0, 0, 0};
    int insideHalfRadius = 0;
    const int n = 50000;
    for (int i = 0; i < n; ++i) {
        const Vec2 c = random.InsideUnitCircle();
        ASSERT_LE(c.x * c.x + c.y * c.y, 1.f);
        // Half the radius encloses 0.5 * 0.5 = 0.25 of the area, about 12500 of the 50000 points.
        // A radius drawn evenly, without allowing for area, would put half of them here.
        if (glm::length(c) < 0.5f)
            ++insideHalfRadius;
        circleSum += c;
        const Vec3 s = random.OnUnitSphere();
        ASSERT_NEAR(glm::length(s), 1.f, 1e-5f);
        sphereSum += s;
    }
    // Uniform over the disc: a quarter of the points lie within half the radius.
    EXPECT_NEAR(insideHalfRadius / static_cast<double>(n), 0.25, 0.01);
    // With no favoured side the points cancel out and their mean lies near the centre. A missing
    // or heavier side would pull it away.
    EXPECT_LT(glm::length(circleSum / static_cast<float>(n)), 0.01f);
    EXPECT_LT(glm::length(sphereSum / static_cast<float>(n)), 0.01f);
}

}  // namespace
}  // namespace engine
