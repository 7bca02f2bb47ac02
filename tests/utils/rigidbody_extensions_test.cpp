// The rigid-body helpers, the layer-by-name helper and the rigid-body sample.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/EngineContext.h"
#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Rigidbody.h"
#include "support/SceneFixture.h"
#include "utils/ExtensionMethods.h"
#include "utils/RigidbodyExtensionMethods.h"

namespace {

using engine::Rigidbody;
using engine::RigidbodyConstraints;
using engine::Vec3;
using utils::RigidbodyExtensionMethods;

// Gives the tests one body in a runtime of its own. The mass of 4 shows whether a helper depends
// on mass, and with gravity off a Step does not pull the body down. engine_ has to be declared
// before rt, which is initialised from it, because members are built in order of declaration.
class RigidbodyHelpersTest : public ::testing::Test {
  protected:
    RigidbodyHelpersTest() {
        // The scene comes first, because the entity is created in whichever scene is active.
        rt.Scenes().CreateScene("bodies");
        entity = engine::Entity::Create("Body", rt.Scenes().ActiveScene());
        entity->GetTransform().SetPosition(Vec3(0, 5, 0));
        body = entity->AddComponent<Rigidbody>();
        body->SetMass(4);
        body->SetUseGravity(false);
        entity->AddComponent<engine::BoxCollider>();
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            rt.Step(0.02);
    }

    engine::EngineContext engine_;
    engine::Runtime& rt = engine_.GetRuntime();
    engine::Entity* entity = nullptr;
    Rigidbody* body = nullptr;
};

TEST_F(RigidbodyHelpersTest, ChangeDirectionKeepsTheSpeedAndJumpIgnoresMass) {
    body->SetVelocity(Vec3(3, 0, 4));
    // The speed is the length of (3, 0, 4), which is 5, and the new velocity is that speed times
    // the direction, so a unit vector keeps the speed.
    RigidbodyExtensionMethods::ChangeDirection(*body, Vec3(0, 1, 0));
    EXPECT_TRUE(engine::math::Approximately(body->Velocity(), Vec3(0, 5, 0)));
    // Not normalised: a longer direction scales the speed.
    RigidbodyExtensionMethods::ChangeDirection(*body, Vec3(0, 0, 2));
    EXPECT_TRUE(engine::math::Approximately(body->Velocity(), Vec3(0, 0, 10)));

    // Starting from rest leaves the jump alone in the result: 2 along the body's up. Dividing by
    // the mass of 4 would give 0.5 instead. The Step lets the body take over the rotation set on
    // the transform before Jump reads it.
    body->SetVelocity(Vec3(0));
    entity->GetTransform().SetRotation(engine::math::Euler(0, 0, 90));  // up is now -x
    Step();
    RigidbodyExtensionMethods::Jump(*body, 2);
    EXPECT_TRUE(engine::math::Approximately(body->Velocity(), Vec3(-2, 0, 0)));
}

TEST_F(RigidbodyHelpersTest, FreezeHelpersReplaceTheConstraints) {
    const struct {
        void (*freeze)(Rigidbody&);
        RigidbodyConstraints expected;
    } cases[] = {
        {RigidbodyExtensionMethods::FreezePosition, RigidbodyConstraints::FreezePosition},
        {RigidbodyExtensionMethods::FreezeRotation, RigidbodyConstraints::FreezeRotation},
        {RigidbodyExtensionMethods::FreezeAll, RigidbodyConstraints::FreezeAll},
    };
    for (const auto& c : cases) {
        // Starts with one position and one rotation constraint. If FreezePosition added to the old
        // set, FreezeRotationZ would remain and the comparison would fail; FreezeRotation would
        // likewise keep FreezePositionX.
        body->SetConstraints(RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezeRotationZ);
        c.freeze(*body);
        EXPECT_EQ(body->Constraints(), c.expected);
    }
}

TEST_F(RigidbodyHelpersTest, RotateTurnsTheBodyInItsOwnOrTheWorldsAxes) {
    using engine::Quat;
    namespace math = engine::math;
    const Quat start = math::Euler(0, 90, 0);
    // The body's x axis in world coordinates; after the quarter turn about y it is (0, 0, -1).
    const Vec3 ownX = start * Vec3(1, 0, 0);
    const struct {
        const char* what;
        void (*rotate)(Rigidbody&);
        // In all rows the turn is multiplied onto the right of start. For own axes the axis or the
        // angles are first turned by start, for world axes they are used as given. The row that
        // passes no Space expects own axes.
        Quat expected;
    } cases[] = {
        {"axis, own axes",
         [](Rigidbody& b) { RigidbodyExtensionMethods::Rotate(b, Vec3(1, 0, 0), 90.f, utils::Space::Self); },
         start * math::AngleAxis(90, ownX)},
        {"axis, world axes",
         [](Rigidbody& b) { RigidbodyExtensionMethods::Rotate(b, Vec3(1, 0, 0), 90.f, utils::Space::World); },
         start * math::AngleAxis(90, Vec3(1, 0, 0))},
        {"angles, own axes", [](Rigidbody& b) { RigidbodyExtensionMethods::Rotate(b, 90.f, 0.f, 0.f); },
         start * math::Euler(ownX * 90.f)},
        {"angles, world axes",
         [](Rigidbody& b) { RigidbodyExtensionMethods::Rotate(b, Vec3(0, 0, 90), utils::Space::World); },
         start * math::Euler(0, 0, 90)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row begins again from the same pose, so the rows do not build on each other. The
        // first Step hands that pose to the body, and the second lets the requested turn take
        // effect before it is read.
        entity->GetTransform().SetRotation(start);
        Step();
        c.rotate(*body);
        Step();
        EXPECT_LT(math::Angle(body->SimulatedRotation(), c.expected), 0.01f);
    }
    // Own and world axes differ here, so the cases above tell them apart.
    EXPECT_GT(math::Angle(start * math::AngleAxis(90, ownX), start * math::AngleAxis(90, Vec3(1, 0, 0))),
              45.f);
}

TEST(SetChildLayersByName, NamedLayerGoesBelowAndAnUnknownNameChangesNothing) {
    engine::EngineContext engine;
    // A name's place in this list is its layer number, so "BodyPart" is layer 2, the value
    // expected below.
    engine::LayerNames::Current().Set({"Default", "", "BodyPart"});
    engine.GetRuntime().Scenes().CreateScene("layers");
    engine::Scene* scene = engine.GetRuntime().Scenes().ActiveScene();
    engine::Entity* root = engine::Entity::Create("Root", scene);
    engine::Entity* child = engine::Entity::Create("Child", &root->GetTransform());
    engine::Entity* grandchild = engine::Entity::Create("Grandchild", &child->GetTransform());

    EXPECT_TRUE(utils::ExtensionMethods::SetChildLayers(root->GetTransform(), "BodyPart", false));
    EXPECT_EQ(child->Layer(), 2);
    EXPECT_EQ(grandchild->Layer(), 0);
    EXPECT_EQ(root->Layer(), 0);

    EXPECT_TRUE(utils::ExtensionMethods::SetChildLayers(root->GetTransform(), std::string("BodyPart"), true));
    EXPECT_EQ(grandchild->Layer(), 2);

    // The layers are already 2 from the calls above, so a failed lookup that still wrote some
    // other number would show.
    EXPECT_FALSE(utils::ExtensionMethods::SetChildLayers(root->GetTransform(), "NoSuchLayer", true));
    EXPECT_EQ(child->Layer(), 2);
    EXPECT_EQ(grandchild->Layer(), 2);
}

class GetRigidbodySample : public limber::testing::SceneFixture {};

TEST_F(GetRigidbodySample, NamesTheEntityOfItsBodyOnTheFirstFrame) {
    ASSERT_TRUE(Start("scenes/samples/get_rigidbody.json"));
    // Two frames are run, so a message logged on each frame would be counted twice and fail the
    // checks for exactly one.
    Step(2);
    EXPECT_EQ(Log().Count(engine::LogLevel::Info, "Crate"), 1);
    // Without a body it says so instead of failing.
    EXPECT_EQ(Log().Count(engine::LogLevel::Warning, "Loose: no rigid body"), 1);
}

}  // namespace
