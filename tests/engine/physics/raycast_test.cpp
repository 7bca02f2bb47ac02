// Ray casts against known geometry: nearest hit, layer masks, distance
// limits, and colliders that must never be met.
#include <gtest/gtest.h>

#include <string>

#include "engine/physics/Physics.h"
#include "physics_fixture.h"

using namespace engine;
using limber::testing::PhysicsTest;

namespace {

// A layer index, not a mask; queries shift it, so 1 << 3 = 8 selects this layer alone.
constexpr int kPartLayer = 3;

// A box (static, layer 0) 4.5 m ahead along +z, a ball body (layer 3) behind
// it at 10 m, and a trigger ball above the origin.
class RaycastTest : public PhysicsTest {
  public:
    // Also called directly for each table case, so it must build everything afresh. Along +z the
    // box covers 4.5 to 5.5 and the ball 9 to 11; the trigger covers 2.5 to 3.5 along +y.
    void SetUp() override {
        PhysicsTest::SetUp();
        box = Box("box", {0, 0, 5}, {1, 1, 1});
        ball = Ball("ball", {0, 0, 10}, 1.f, true);
        ball->SetLayer(kPartLayer);
        // Kept kinematic so that gravity does not move it in the test that steps the scene.
        ball->GetComponent<Rigidbody>()->SetIsKinematic(true);
        trigger = Ball("trigger", {0, 3, 0}, 0.5f, false);
        trigger->GetComponent<Collider>()->SetIsTrigger(true);
    }
    // These point into the scene of the latest SetUp and are replaced each time it runs.
    Entity* box = nullptr;
    Entity* ball = nullptr;
    Entity* trigger = nullptr;
};

TEST_F(RaycastTest, NearestHitReportsPointNormalDistanceAndOwners) {
    RaycastHit hit;
    // No step has run yet, so a query must already see colliders that were just added. This
    // overload names no scene; the next cast passes one.
    ASSERT_TRUE(Physics::Raycast(Ray({0, 0, 0}, {0, 0, 1}), hit));
    EXPECT_EQ(hit.GetEntity(), box);
    EXPECT_EQ(hit.GetTransform(), &box->GetTransform());
    // The near face: centre 5 minus half the size, 0.5. The normal points back at the ray's
    // origin, hence -z.
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.point.z, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.f, 1e-4f);
    EXPECT_EQ(hit.rigidbody, nullptr);  // static

    ASSERT_TRUE(Physics::Raycast(Scene(), Ray({0, 0, 20}, {0, 0, -1}), hit));
    EXPECT_EQ(hit.GetEntity(), ball);
    EXPECT_EQ(hit.rigidbody, ball->GetComponent<Rigidbody>());
    // Cast from behind, the ball comes first: its surface is at 10 + 1 = 11, and 20 - 11 = 9.
    EXPECT_NEAR(hit.distance, 9.f, 1e-3f);
}

TEST_F(RaycastTest, CasesOfMaskDistanceAndWhatIsNeverMet) {
    struct Case {
        const char* name;
        Vec3 origin, direction;
        float maxDistance;
        int mask;
        QueryTriggerInteraction triggers;
        // A plain function pointer, which only lambdas without captures convert to; that is why
        // the test is passed in as an argument.
        void (*arrange)(RaycastTest&);
        const char* expected;  // entity name, or null for no hit
    };
    const auto none = [](RaycastTest&) {};
    // The limits 4.4 and 4.6 straddle the box's face at 4.5. The inactive body case starts at z =
    // 7, past the box, so with the ball off there is nothing left to meet.
    const Case cases[] = {
        {"nearest of two", {0, 0, 0}, {0, 0, 1}, 100, -1, QueryTriggerInteraction::UseGlobal, none, "box"},
        {"mask skips the nearer layer",
         {0, 0, 0},
         {0, 0, 1},
         100,
         1 << kPartLayer,
         QueryTriggerInteraction::UseGlobal,
         none,
         "ball"},
        {"mask of nothing", {0, 0, 0}, {0, 0, 1}, 100, 0, QueryTriggerInteraction::UseGlobal, none, nullptr},
        {"short of the box",
         {0, 0, 0},
         {0, 0, 1},
         4.4f,
         -1,
         QueryTriggerInteraction::UseGlobal,
         none,
         nullptr},
        {"just reaches the box",
         {0, 0, 0},
         {0, 0, 1},
         4.6f,
         -1,
         QueryTriggerInteraction::UseGlobal,
         none,
         "box"},
        {"away from everything",
         {0, 0, 0},
         {0, 0, -1},
         100,
         -1,
         QueryTriggerInteraction::UseGlobal,
         none,
         nullptr},
        {"disabled collider",
         {0, 0, 0},
         {0, 0, 1},
         100,
         -1,
         QueryTriggerInteraction::UseGlobal,
         [](RaycastTest& t) { t.box->GetComponent<Collider>()->SetEnabled(false); },
         "ball"},
        {"inactive entity",
         {0, 0, 0},
         {0, 0, 1},
         100,
         -1,
         QueryTriggerInteraction::UseGlobal,
         [](RaycastTest& t) { t.box->SetActive(false); },
         "ball"},
        {"inactive body",
         {0, 0, 7},
         {0, 0, 1},
         100,
         -1,
         QueryTriggerInteraction::UseGlobal,
         [](RaycastTest& t) { t.ball->SetActive(false); },
         nullptr},
        {"trigger met", {0, 0, 0}, {0, 1, 0}, 100, -1, QueryTriggerInteraction::Collide, none, "trigger"},
        {"trigger ignored", {0, 0, 0}, {0, 1, 0}, 100, -1, QueryTriggerInteraction::Ignore, none, nullptr},
        {"triggers off globally",
         {0, 0, 0},
         {0, 1, 0},
         100,
         -1,
         QueryTriggerInteraction::UseGlobal,
         [](RaycastTest&) { Physics::SetQueriesHitTriggers(false); },
         nullptr},
        {"zero direction", {0, 0, 0}, {0, 0, 0}, 100, -1, QueryTriggerInteraction::UseGlobal, none, nullptr},
        {"zero distance", {0, 0, 0}, {0, 0, 1}, 0, -1, QueryTriggerInteraction::UseGlobal, none, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Runtime().Scenes().CreateScene("cases");
        // The flag is global and outlives the scene, so it is set again before each case;
        // otherwise the case that turns it off would affect those after it.
        Physics::SetQueriesHitTriggers(true);
        // Creates a fresh scene with its own box, ball and trigger, so what arrange disabled in an
        // earlier case does not carry over. It must run before arrange, which uses the new
        // pointers.
        SetUp();
        c.arrange(*this);
        // New for each case, so a null collider after a miss shows that the query wrote nothing
        // into it.
        RaycastHit hit;
        const bool found =
            Physics::Raycast(Ray(c.origin, c.direction), hit, c.maxDistance, c.mask, c.triggers);
        if (!c.expected) {
            EXPECT_FALSE(found) << (hit.GetEntity() ? hit.GetEntity()->Name() : "");
            EXPECT_EQ(hit.collider, nullptr);  // untouched
        } else {
            ASSERT_TRUE(found);
            EXPECT_EQ(hit.GetEntity()->Name(), c.expected);
        }
    }
}

TEST_F(RaycastTest, PartsOfABodyAreMetOnTheirOwnLayerAndWhereTheBodyMoved) {
    // A body with a part on a child entity: the hit names the part, the
    // body is its attached body, and the layer is the part's own.
    Entity* root = Entity::Create("root", &Scene());
    root->GetTransform().SetPosition({5, 0, 0});
    auto* rb = root->AddComponent<Rigidbody>();
    // Gravity off, so the only motion later is the velocity given along +z.
    rb->SetUseGravity(false);
    root->AddComponent<SphereCollider>()->SetRadius(0.25f);
    Entity* part = Ball("part", {5, 0, 1}, 0.25f, false, &root->GetTransform());
    part->SetLayer(kPartLayer);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Ray({5, 5, 1}, {0, -1, 0}), hit, 100, 1 << kPartLayer));
    EXPECT_EQ(hit.GetEntity(), part);
    EXPECT_EQ(hit.rigidbody, rb);
    EXPECT_EQ(part->GetComponent<Collider>()->AttachedRigidbody(), rb);
    // This ray passes over the root's own sphere, which the mask leaves out, and the part only
    // begins at z = 0.75.
    EXPECT_FALSE(Physics::Raycast(Ray({5, 5, 0}, {0, -1, 0}), hit, 100, 1 << kPartLayer));

    rb->SetVelocity({0, 0, 10});
    // 10 m/s for 5 steps of 0.02 s.
    StepFixed(5);  // 1 m along +z
    // The root's sphere has now moved under this ray, but the mask still leaves it out; the part
    // has gone on to z = 2.
    EXPECT_FALSE(Physics::Raycast(Ray({5, 5, 1}, {0, -1, 0}), hit, 100, 1 << kPartLayer));
    ASSERT_TRUE(Physics::Raycast(Ray({5, 5, 2}, {0, -1, 0}), hit, 100, 1 << kPartLayer));
    EXPECT_EQ(hit.GetEntity(), part);
}

}  // namespace
