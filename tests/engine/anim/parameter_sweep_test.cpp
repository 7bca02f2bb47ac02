#include <gtest/gtest.h>

#include "engine/anim/ParameterSweep.h"

using engine::anim::ParameterSweep;

// The swept value at known times: eased ends, halfway at half a way, back
// again in ping-pong, held at the end once; a zero duration is the end.
TEST(ParameterSweep, ValueAtKnownTimes) {
    struct Case {
        bool pingPong;
        float seconds;
        float elapsed;
        float expected;
    } cases[] = {
        {true, 2.f, 0.f, 0.f},  {true, 2.f, 1.f, 0.5f}, {true, 2.f, 2.f, 1.f},   {true, 2.f, 3.f, 0.5f},
        {true, 2.f, 4.f, 0.f},  {true, 2.f, 6.f, 1.f},  {false, 2.f, 1.f, 0.5f}, {false, 2.f, 9.f, 1.f},
        {false, 0.f, 0.f, 1.f}, {true, -1.f, 3.f, 1.f},
    };
    for (const Case& c : cases) {
        ParameterSweep sweep;
        sweep.pingPong = c.pingPong;
        sweep.secondsPerWay = c.seconds;
        EXPECT_NEAR(sweep.ValueAt(c.elapsed), c.expected, 1e-5f)
            << "pingPong " << c.pingPong << ", " << c.seconds << " s per way, at " << c.elapsed;
    }
}
