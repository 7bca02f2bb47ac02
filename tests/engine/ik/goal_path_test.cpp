// The scripted drag: where the path stands over time, looping or not.
#include <gtest/gtest.h>

#include "engine/ik/GoalPath.h"

using namespace engine;
using namespace engine::ik;

TEST(GoalPath, WalksItsLegsEasedAndWrapsOrStops) {
    GoalPath path;
    path.points = {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}};
    path.secondsPerLeg = 2.f;
    struct Case {
        bool loop;
        double seconds;
        Vec3 expected;
    };
    const Case cases[] = {
        {true, 0.0, {0, 0, 0}},        {true, 1.0, {0.5f, 0, 0}},  // half a leg, eased symmetric
        {true, 0.5, {0.15625f, 0, 0}},                             // eased: slow off the point
        {true, 2.0, {1, 0, 0}},        {true, 3.0, {1, 1, 0}},
        {true, 5.0, {0.5f, 1, 0}},                                 // the closing leg
        {true, 6.0, {0, 0, 0}},        {true, 7.0, {0.5f, 0, 0}},  // round again
        {false, 5.0, {1, 2, 0}},       {false, 100.0, {1, 2, 0}},  // stops on the last point
        {false, -1.0, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        path.loop = c.loop;
        const Vec3 at = path.PointAt(c.seconds);
        EXPECT_LT(glm::length(at - c.expected), 1e-5f)
            << "loop " << c.loop << " at " << c.seconds << "s: " << math::ToString(at);
    }
    path.secondsPerLeg = 0.f;
    EXPECT_EQ(path.PointAt(3.0), path.points.front());
    path.points.clear();
    EXPECT_EQ(path.PointAt(3.0), Vec3(0, 0, 0));
}
