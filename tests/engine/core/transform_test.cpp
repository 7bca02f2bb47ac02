// World and local pose through chains of rotated, scaled parents, the axes,
// the moves (Translate, LookAt, RotateAround) and re-parenting. Every
// expected value is worked out by hand from the conventions (left-handed,
// y up, z forward; Euler degrees applied z, then x, then y), never by the
// code under test. The figure's limbs are exactly these chains.
//
// Quarter turns used below, as maps of (x, y, z):
//   y +90: (z, y, -x)      z +90: (-y, x, z)      x +90: (x, -z, y)
#include <gtest/gtest.h>

#include <string>

#include "engine/core/EngineContext.h"
#include "engine/core/Entity.h"
#include "engine/core/Math.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"

using namespace engine;

namespace {

std::string Show(const Vec3& v) {
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

// 1e-4: a chain of three quarter turns in float is a few ulps off exact.
::testing::AssertionResult Near(const Vec3& actual, const Vec3& expected) {
    if (math::Distance(actual, expected) < 1e-4f)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << Show(actual) << " but expected " << Show(expected);
}

// Same rotation (q and -q are one rotation).
::testing::AssertionResult Near(const Quat& actual, const Quat& expected) {
    if (std::abs(glm::dot(actual, expected)) > 1.f - 1e-6f)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "rotation off by " << math::Angle(actual, expected) << " degrees";
}

// The axes as the transform reports them and as its render matrix holds
// them: the two must agree with the hand-worked values.
void ExpectAxes(const Transform& t, const Vec3& right, const Vec3& up, const Vec3& forward) {
    EXPECT_TRUE(Near(t.Right(), right)) << "Right()";
    EXPECT_TRUE(Near(t.Up(), up)) << "Up()";
    EXPECT_TRUE(Near(t.Forward(), forward)) << "Forward()";
    const Mat4 m = t.LocalToWorldMatrix();
    EXPECT_TRUE(Near(glm::normalize(Vec3(m[0])), right)) << "matrix x column";
    EXPECT_TRUE(Near(glm::normalize(Vec3(m[1])), up)) << "matrix y column";
    EXPECT_TRUE(Near(glm::normalize(Vec3(m[2])), forward)) << "matrix z column";
}

// A limb: Hips (y +90, scale 2) > UpperArm (z +90, scale 0.5) >
// LowerArm (x +90, scale 3) > Hand (no rotation, scale 1).
struct TransformTest : ::testing::Test {
    engine::EngineContext engine_;
    engine::Runtime& rt = engine_.GetRuntime();
    Transform* hips = nullptr;
    Transform* upper = nullptr;
    Transform* lower = nullptr;
    Transform* hand = nullptr;

    void SetUp() override {
        rt.Scenes().CreateScene("transform test");
        hips = &Entity::Create("Hips")->GetTransform();
        hips->SetLocalPosition({0, 1, 0});
        hips->SetLocalEulerAngles({0, 90, 0});
        hips->SetLocalScale({2, 2, 2});
        upper = Make("UpperArm", hips, {0, 0, 1}, {0, 0, 90}, 0.5f);
        lower = Make("LowerArm", upper, {0, 1, 0}, {90, 0, 0}, 3.f);
        hand = Make("Hand", lower, {0, 0, 1}, {0, 0, 0}, 1.f);
    }

    static Transform* Make(const char* name, Transform* parent, Vec3 position, Vec3 euler, float scale) {
        Transform* t = &Entity::Create(name, parent)->GetTransform();
        t->SetLocalPosition(position);
        t->SetLocalEulerAngles(euler);
        t->SetLocalScale({scale, scale, scale});
        return t;
    }
};

TEST_F(TransformTest, WorldPoseThroughRotatedScaledParents) {
    struct Case {
        const char* name;
        Transform* TransformTest::*t;
        Vec3 position, right, up, forward;
        float scale;
    };
    // UpperArm: (0,1,0) + y90(2 * (0,0,1)) = (2,1,0);
    //           axes y90 z90 of x, y, z: (0,1,0), (0,0,1), (1,0,0).
    // LowerArm: in Hips space (0,0,1) + z90(0.5 * (0,1,0)) = (-0.5,0,1);
    //           world (0,1,0) + y90(2 * (-0.5,0,1)) = (2,1,1).
    //           axes y90 z90 x90 of x, y, z: (0,1,0), (1,0,0), (0,0,-1).
    // Hand: (2,1,1) + lossy scale 3 * LowerArm forward (0,0,-1) = (2,1,-2).
    const Case cases[] = {
        {"Hips", &TransformTest::hips, {0, 1, 0}, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}, 2.f},
        {"UpperArm", &TransformTest::upper, {2, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}, 1.f},
        {"LowerArm", &TransformTest::lower, {2, 1, 1}, {0, 1, 0}, {1, 0, 0}, {0, 0, -1}, 3.f},
        {"Hand", &TransformTest::hand, {2, 1, -2}, {0, 1, 0}, {1, 0, 0}, {0, 0, -1}, 3.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Transform& t = *(this->*c.t);
        EXPECT_TRUE(Near(t.Position(), c.position));
        EXPECT_TRUE(Near(Vec3(t.LocalToWorldMatrix()[3]), c.position)) << "matrix translation";
        ExpectAxes(t, c.right, c.up, c.forward);
        EXPECT_TRUE(Near(t.LossyScale(), Vec3(c.scale)));
    }
}

TEST_F(TransformTest, PointsAndDirectionsMapBetweenLocalAndWorld) {
    // LowerArm's local x, y, z are world (0,1,0), (1,0,0), (0,0,-1), times 3.
    EXPECT_TRUE(Near(lower->TransformPoint({1, 0, 0}), Vec3(2, 4, 1)));
    EXPECT_TRUE(Near(lower->TransformPoint({0, 1, 1}), Vec3(5, 1, -2)));
    EXPECT_TRUE(Near(lower->InverseTransformPoint({2, 1, -2}), Vec3(0, 0, 1)));
    EXPECT_TRUE(Near(lower->InverseTransformPoint({5, 4, 1}), Vec3(1, 1, 0)));
    // Directions turn but do not scale.
    EXPECT_TRUE(Near(lower->TransformDirection({0, 0, 1}), Vec3(0, 0, -1)));
    EXPECT_TRUE(Near(lower->InverseTransformDirection({1, 0, 0}), Vec3(0, 1, 0)));
}

TEST_F(TransformTest, EulerAnglesComposeDownTheChain) {
    // y90 * x20 * z30 is Euler (20, 90, 30) by definition of the order.
    Transform* a = Make("A", nullptr, {}, {0, 90, 0}, 1.f);
    Transform* b = Make("B", a, {}, {20, 0, 0}, 1.f);
    Transform* c = Make("C", b, {}, {0, 0, 30}, 1.f);
    EXPECT_TRUE(Near(b->EulerAngles(), Vec3(20, 90, 0)));
    EXPECT_TRUE(Near(c->EulerAngles(), Vec3(20, 90, 30)));
    EXPECT_TRUE(Near(c->Rotation(), math::Euler(20, 90, 30)));

    // Setting a world pose under the chain leaves exactly the missing part local.
    c->SetEulerAngles({20, 90, 75});
    EXPECT_TRUE(Near(c->LocalEulerAngles(), Vec3(0, 0, 75)));
    c->SetRotation(math::Euler(20, 90, 0));
    EXPECT_TRUE(Near(c->LocalRotation(), math::Identity));
}

TEST_F(TransformTest, WorldSettersSolveTheLocalPoseUnderTheChain) {
    // Hand's parent maps local x, y, z to (0,1,0), (1,0,0), (0,0,-1) scaled
    // 3 from (2,1,1): world (0,0,0) is local ((-2,-1,-1) read on those) / 3.
    hand->SetPosition({0, 0, 0});
    EXPECT_TRUE(Near(hand->LocalPosition(), Vec3(-1.f / 3, -2.f / 3, 1.f / 3)));
    EXPECT_TRUE(Near(hand->Position(), Vec3(0, 0, 0)));

    // An unrotated world pose: the local rotation undoes the parent's, so
    // local forward and up are world z and y read on the parent's axes:
    // (0,0,-1) and (1,0,0).
    hand->SetRotation(math::Identity);
    EXPECT_TRUE(Near(hand->LocalRotation() * math::Forward, Vec3(0, 0, -1)));
    EXPECT_TRUE(Near(hand->LocalRotation() * math::Up, Vec3(1, 0, 0)));
    ExpectAxes(*hand, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
}

TEST_F(TransformTest, TranslateMovesAlongTheWorldOrTheOwnAxes) {
    struct Case {
        bool worldSpace;
        Vec3 delta, expected;
    };
    // LowerArm starts at (2,1,1); its own forward is (0,0,-1), its right (0,1,0).
    // Its own axes carry no scale: a step of 1 moves 1.
    const Case cases[] = {
        {true, {0, 0, 1}, {2, 1, 2}},
        {false, {0, 0, 1}, {2, 1, 0}},
        {false, {2, 0, 0}, {2, 3, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Show(c.delta) + (c.worldSpace ? " world" : " self"));
        lower->SetPosition({2, 1, 1});
        lower->Translate(c.delta, c.worldSpace);
        EXPECT_TRUE(Near(lower->Position(), c.expected));
        // The children go along.
        EXPECT_TRUE(Near(hand->Position(), c.expected + Vec3(0, 0, -3)));
    }
}

TEST_F(TransformTest, LookAtTurnsTheForwardAxisOntoTheTarget) {
    struct Case {
        const char* name;
        Vec3 target, worldUp, right, up, forward;
    };
    // LowerArm stands at (2,1,1). Left-handed: right = up x forward.
    const Case cases[] = {
        {"ahead", {2, 1, 6}, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"to the side", {5, 1, 1}, {0, 1, 0}, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
        {"below, z up", {2, -3, 1}, {0, 0, 1}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lower->LookAt(c.target, c.worldUp);
        EXPECT_TRUE(Near(lower->Position(), Vec3(2, 1, 1))) << "LookAt only turns";
        ExpectAxes(*lower, c.right, c.up, c.forward);
        // The hand one (scaled) unit ahead follows.
        EXPECT_TRUE(Near(hand->Position(), Vec3(2, 1, 1) + 3.f * c.forward));
    }
    // Looking at its own position leaves the rotation alone.
    const Quat before = lower->Rotation();
    lower->LookAt(lower->Position());
    EXPECT_TRUE(Near(lower->Rotation(), before));
}

TEST_F(TransformTest, RotateAroundMovesAndTurnsAboutAWorldPoint) {
    // About the hips (0,1,0) by y +90: (2,1,1) - hips = (2,0,1) -> (1,0,-2).
    lower->RotateAround({0, 1, 0}, {0, 1, 0}, 90.f);
    EXPECT_TRUE(Near(lower->Position(), Vec3(1, 1, -2)));
    // Axes (0,1,0), (1,0,0), (0,0,-1) turned by y90.
    ExpectAxes(*lower, {0, 1, 0}, {0, 0, -1}, {-1, 0, 0});
    EXPECT_TRUE(Near(hand->Position(), Vec3(1, 1, -2) + 3.f * Vec3(-1, 0, 0)));

    // A quarter turn about the x axis through the lower arm itself only turns it.
    lower->RotateAround(lower->Position(), {1, 0, 0}, 90.f);
    EXPECT_TRUE(Near(lower->Position(), Vec3(1, 1, -2)));
    ExpectAxes(*lower, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0});
}

TEST_F(TransformTest, ReparentingKeepsTheWorldPoseOrTheLocalOne) {
    struct Case {
        const char* name;
        Transform* TransformTest::*parent;
        bool keepWorld;
        Vec3 localPosition, position, forward, up;
        float localScale, lossyScale;
    };
    // Hand: world (2,1,-2), forward (0,0,-1), up (1,0,0), lossy scale 3;
    // local (0,0,1), identity, scale 1.
    // Under Hips keeping the world pose: y-90((2,1,-2) - (0,1,0)) / 2 =
    // (-z, y, x)(2,0,-2) / 2 = (1,0,1); scale 3 / 2.
    // Under Hips keeping the local pose: (0,1,0) + y90(2 * (0,0,1)) = (2,1,0).
    const Case cases[] = {
        {"to hips, world kept",
         &TransformTest::hips,
         true,
         {1, 0, 1},
         {2, 1, -2},
         {0, 0, -1},
         {1, 0, 0},
         1.5f,
         3.f},
        {"to hips, local kept",
         &TransformTest::hips,
         false,
         {0, 0, 1},
         {2, 1, 0},
         {1, 0, 0},
         {0, 1, 0},
         1.f,
         2.f},
        {"to the root, world kept", nullptr, true, {2, 1, -2}, {2, 1, -2}, {0, 0, -1}, {1, 0, 0}, 3.f, 3.f},
        {"to the root, local kept", nullptr, false, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 1, 0}, 1.f, 1.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hand->SetParent(lower, false);
        hand->SetLocalPosition({0, 0, 1});
        hand->SetLocalRotation(math::Identity);
        hand->SetLocalScale({1, 1, 1});
        Transform* parent = c.parent ? this->*c.parent : nullptr;
        hand->SetParent(parent, c.keepWorld);
        ASSERT_EQ(hand->Parent(), parent);
        EXPECT_TRUE(Near(hand->LocalPosition(), c.localPosition));
        EXPECT_TRUE(Near(hand->Position(), c.position));
        EXPECT_TRUE(Near(hand->Forward(), c.forward));
        EXPECT_TRUE(Near(hand->Up(), c.up));
        EXPECT_TRUE(Near(glm::normalize(Vec3(hand->LocalToWorldMatrix()[2])), c.forward)) << "matrix";
        EXPECT_TRUE(Near(hand->LocalScale(), Vec3(c.localScale)));
        EXPECT_TRUE(Near(hand->LossyScale(), Vec3(c.lossyScale)));
    }
}

TEST_F(TransformTest, NonUniformParentScaleStretchesChildOffsets) {
    // Hips scaled (2,1,1) before its y90: a local x offset of 1 becomes 2,
    // then turns to -z.
    hips->SetLocalScale({2, 1, 1});
    Transform* offset = Make("Offset", hips, {1, 1, 0}, {0, 0, 0}, 1.f);
    EXPECT_TRUE(Near(offset->Position(), Vec3(0, 2, -2)));
    EXPECT_TRUE(Near(offset->LossyScale(), Vec3(2, 1, 1)));
    offset->SetPosition({1, 1, 0});
    EXPECT_TRUE(Near(offset->LocalPosition(), Vec3(0, 0, 1)));
}

}  // namespace
