#include "engine/rope/RopeSolver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace engine::rope {
namespace {

constexpr float kDt = 0.005f;

// A point body under gravity that takes the rope's end impulses: the
// smallest stand-in for a rigid body that shows whether the coupling holds
// a load.
struct PointBody {
    Vec3 position;
    Vec3 velocity{0};
    float mass = 50;
    float drag = 0;  // fraction of velocity lost per second

    // The end as a body's owner hands it over: where the point goes this
    // step on its own, and how it answers an impulse.
    RopeSolver::EndState State(const Vec3& gravity) const {
        RopeSolver::EndState s;
        s.kind = RopeSolver::EndState::Kind::Body;
        s.position = position + (velocity + gravity * kDt) * kDt;
        s.velocity = velocity;
        s.inverseMass = 1.f / mass;
        s.pointInverseMass = glm::mat3(1.f / mass);
        return s;
    }
    void Step(const Vec3& impulse, const Vec3& gravity) {
        velocity += impulse / mass + gravity * kDt;
        velocity *= 1.f - drag * kDt;
        position += velocity * kDt;
    }
};

RopeSolver::EndState FixedAt(const Vec3& p) {
    RopeSolver::EndState s;
    s.kind = RopeSolver::EndState::Kind::Fixed;
    s.position = p;
    return s;
}

void StepWithBody(RopeSolver& rope, PointBody& body, const RopeSolver::Settings& settings, int steps) {
    for (int i = 0; i < steps; ++i) {
        rope.SetEnd(RopeEnd::End, body.State(settings.gravity));
        rope.Step(kDt, settings);
        body.Step(rope.EndImpulse(RopeEnd::End), settings.gravity);
    }
}

bool AllFinite(const RopeSolver& rope, const PointBody& body) {
    for (const Vec4& p : rope.Positions())
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return false;
    return std::isfinite(body.position.x) && std::isfinite(body.position.y) && std::isfinite(body.position.z);
}

TEST(RopeSolver, HoldsAHeavyLoadWithLittleStretch) {
    const Vec3 top{0, 3, 0};
    RopeSolver rope;
    rope.Build(top, top + Vec3(0, -1.5f, 0), 20, 1.5f, 0.05f);
    rope.SetEnd(RopeEnd::Start, FixedAt(top));
    PointBody body{top + Vec3(0, -1.5f, 0)};
    const RopeSolver::Settings settings;
    StepWithBody(rope, body, settings, 600);
    const float stretch = (glm::length(body.position - top) - rope.RestLength()) / rope.RestLength();
    EXPECT_LT(stretch, 0.02f);
    EXPECT_LT(rope.CurrentLength(), rope.RestLength() * 1.02f);
    // At rest, not creeping away.
    const Vec3 before = body.position;
    StepWithBody(rope, body, settings, 200);
    EXPECT_LT(glm::length(body.position - before), 1e-3f);
}

TEST(RopeSolver, HardYankStaysFiniteAndTheLoadSettlesAgain) {
    const Vec3 top{0, 3, 0};
    RopeSolver rope;
    rope.Build(top, top + Vec3(0, -1.5f, 0), 20, 1.5f, 0.05f);
    rope.SetEnd(RopeEnd::Start, FixedAt(top));
    // Some drag, so a swing set off by the yank dies down.
    PointBody body{top + Vec3(0, -1.5f, 0), Vec3(0), 50.f, 1.f};
    const RopeSolver::Settings settings;
    StepWithBody(rope, body, settings, 200);
    for (int kick = 0; kick < 5; ++kick) {
        rope.Velocities()[10] = Vec4(1000, -1000, 500, 0);
        StepWithBody(rope, body, settings, 4);
        ASSERT_TRUE(AllFinite(rope, body));
        ASSERT_TRUE(rope.CheckInvariants());
    }
    // The clamp bounds what one step may do to the body.
    EXPECT_LT(glm::length(body.velocity), 5.f * 20 + 10);
    StepWithBody(rope, body, settings, 2000);
    ASSERT_TRUE(AllFinite(rope, body));
    const Vec3 before = body.position;
    StepWithBody(rope, body, settings, 100);
    // A swing of millimetres may remain; a yank left unsettled moves metres.
    EXPECT_LT(glm::length(body.position - before), 1e-2f);
    EXPECT_LT(glm::length(body.position - top), rope.RestLength() * 1.02f);
}

TEST(RopeSolver, WrittenVelocityMovesAFreeParticleAndNotAPinnedOne) {
    const Vec3 top{0, 0, 0};
    RopeSolver rope;
    rope.Build(top, Vec3(2, 0, 0), 11, 2.f, 0.05f);
    rope.SetEnd(RopeEnd::Start, FixedAt(top));
    rope.SetInverseMass(5, 0);  // an interior pin
    RopeSolver::Settings still;
    still.gravity = Vec3(0);
    still.damping = 0;

    const Vec3 free0 = rope.Position(10);
    rope.Velocities()[10] = Vec4(0, 0, 4, 0);
    rope.Velocities()[5] = Vec4(0, 0, 4, 0);
    rope.Velocities()[0] = Vec4(0, 0, 4, 0);
    rope.Step(kDt, still);
    EXPECT_GT(rope.Position(10).z - free0.z, 0.5f * 4 * kDt);
    EXPECT_EQ(rope.Position(5), Vec3(1, 0, 0));
    EXPECT_EQ(rope.Position(0), top);
    EXPECT_EQ(rope.Velocities()[0], Vec4(0));

    // A value that is no velocity at all is dropped, not spread.
    rope.Velocities()[8] = Vec4(NAN, INFINITY, 0, 0);
    rope.Step(kDt, still);
    EXPECT_TRUE(rope.CheckInvariants());
}

struct LengthCase {
    const char* name;
    float cursorMu;
    float newLength;
    float expected;
};

TEST(RopeSolver, ChangeLengthSetsTheRestLengthAndKeepsActiveParticlesFirst) {
    const std::vector<LengthCase> cases = {
        {"pay out at the start", 0.f, 3.5f, 3.5f},   {"pay out in the middle", 0.5f, 2.3f, 2.3f},
        {"pay out at the end", 1.f, 6.f, 6.f},       {"reel in at the start", 0.f, 0.7f, 0.7f},
        {"reel in in the middle", 0.5f, 1.1f, 1.1f}, {"reel in to almost nothing", 1.f, 0.01f, 0.01f},
        {"reel in to nothing", 0.f, 0.f, 0.f},       {"below nothing counts as nothing", 0.3f, -0.5f, 0.f},
    };
    for (const LengthCase& c : cases) {
        SCOPED_TRACE(c.name);
        RopeSolver rope;
        rope.Build(Vec3(0), Vec3(0, -2, 0), 21, 2.f, 0.05f, 24);
        rope.SetEnd(RopeEnd::Start, FixedAt(Vec3(0)));
        const float resolution = rope.Resolution();
        rope.ChangeLength(c.newLength, c.cursorMu);
        EXPECT_EQ(rope.RestLength(), c.expected);
        float sum = 0;
        for (int s = 0; s < rope.SegmentCount(); ++s) {
            sum += rope.SegmentRestLength(s);
            if (rope.ActiveCount() > 2) {
                EXPECT_LE(rope.SegmentRestLength(s), 1.5f * resolution + 1e-6f);
            }
        }
        EXPECT_NEAR(sum, c.expected, 1e-5f);
        EXPECT_TRUE(rope.CheckInvariants());
        // The ends stay the ends: the held start is still where it was.
        EXPECT_EQ(rope.Position(0), Vec3(0));
        EXPECT_EQ(rope.InverseMass(0), 0.f);
        // The new layout steps like any other.
        for (int i = 0; i < 50; ++i)
            rope.Step(kDt, RopeSolver::Settings{});
        EXPECT_TRUE(rope.CheckInvariants());
        EXPECT_EQ(rope.RestLength(), c.expected);
    }
}

TEST(RopeSolver, LengtheningThenShorteningReturnsToTheSameParticleCount) {
    RopeSolver rope;
    rope.Build(Vec3(0), Vec3(0, -2, 0), 21, 2.f, 0.05f);
    rope.SetEnd(RopeEnd::Start, FixedAt(Vec3(0)));
    const int before = rope.ActiveCount();
    // Small changes in many frames, as a length routine makes them.
    for (int i = 0; i < 100; ++i) {
        rope.ChangeLength(rope.RestLength() + 0.03f, 0.f);
        rope.Step(kDt, RopeSolver::Settings{});
    }
    EXPECT_GT(rope.ActiveCount(), before);
    EXPECT_GT(rope.ParticleCount(), 21);  // grew beyond the capacity it was built with
    for (int i = 0; i < 100; ++i) {
        rope.ChangeLength(rope.RestLength() - 0.03f, 0.f);
        rope.Step(kDt, RopeSolver::Settings{});
        ASSERT_TRUE(rope.CheckInvariants());
    }
    EXPECT_NEAR(rope.RestLength(), 2.f, 1e-4f);
    EXPECT_NEAR(rope.ActiveCount(), before, 1);
    // Rope away from the cursor kept its rest lengths.
    EXPECT_FLOAT_EQ(rope.SegmentRestLength(rope.SegmentCount() - 1), 0.1f);
}

TEST(RopeSolver, ReelingInPullsATautRopeAlong) {
    const Vec3 top{0, 3, 0};
    RopeSolver rope;
    rope.Build(top, top + Vec3(0, -1.5f, 0), 20, 1.5f, 0.05f);
    rope.SetEnd(RopeEnd::Start, FixedAt(top));
    PointBody body{top + Vec3(0, -1.5f, 0), Vec3(0), 5.f};
    const RopeSolver::Settings settings;
    StepWithBody(rope, body, settings, 200);
    rope.ChangeLength(1.2f, 0.f);
    const float was = rope.CurrentLength();
    // The first step pulls the rope in, the body follows from the next.
    StepWithBody(rope, body, settings, 2);
    EXPECT_LT(rope.CurrentLength(), was);
    StepWithBody(rope, body, settings, 400);
    EXPECT_NEAR(rope.CurrentLength(), 1.2f, 0.02f * 1.2f);
    EXPECT_NEAR(glm::length(body.position - top), 1.2f, 0.02f * 1.2f);
}

}  // namespace
}  // namespace engine::rope
