// The demo scene as content builds it: the ragdoll figure on four ropes,
// one of them pulled by a scripted drag.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/content/ContentLibrary.h"
#include "engine/core/EngineContext.h"
#include "engine/core/Entity.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/physics/Rigidbody.h"
#include "engine/rope/Rope.h"
#include "engine/rope/RopePull.h"

namespace engine {
namespace {

bool Finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

class RopeDemoTest : public ::testing::Test {
  protected:
    void SetUp() override {
        scene = &runtime.Scenes().CreateScene("demo");
        ASSERT_TRUE(content.LoadSceneInto("scenes/physics_demo.json", *scene));
        for (Entity* root : scene->RootEntities())
            if (Rope* r = root->GetComponent<Rope>())
                ropes.push_back(r);
        Entity* figure = scene->FindEntity("Figure");
        ASSERT_NE(figure, nullptr);
        bodies = figure->GetComponentsInChildren<Rigidbody>();
        ASSERT_EQ(ropes.size(), 4u);
        ASSERT_GT(bodies.size(), 8u);
    }
    void Step(int frames) {
        for (int i = 0; i < frames; ++i)
            runtime.Step(1.0 / 60.0);
    }
    // The largest distance any body of the figure moves over `frames`.
    float Motion(int frames) {
        std::vector<Vec3> before;
        for (const Rigidbody* b : bodies)
            before.push_back(b->SimulatedPosition());
        Step(frames);
        float most = 0;
        for (size_t i = 0; i < bodies.size(); ++i)
            most = std::max(most, glm::length(bodies[i]->SimulatedPosition() - before[i]));
        return most;
    }
    std::vector<Vec3> Positions() const {
        std::vector<Vec3> out;
        for (const Rigidbody* b : bodies)
            out.push_back(b->SimulatedPosition());
        return out;
    }
    // Where each rope is fastened on its limb, in world space.
    Vec3 Fastening(const Rope* r) const {
        return r->endAttachment.Get()->GetComponent<Rigidbody>()->WorldPointOf(r->endPoint);
    }
    Rope* RopeNamed(const char* name) const {
        for (Rope* r : ropes)
            if (r->GetEntity()->Name() == name)
                return r;
        return nullptr;
    }
    void StopScriptedPulls() {
        for (Rope* r : ropes)
            if (RopePull* pull = r->GetComponent<RopePull>())
                pull->SetEnabled(false);
    }
    float MostStretch() const {
        float most = 0;
        for (const Rope* r : ropes)
            most = std::max(most, (r->CalculateLength() - r->RestLength()) / r->RestLength());
        return most;
    }
    bool AllFinite() const {
        for (const Rigidbody* b : bodies)
            if (!Finite(b->SimulatedPosition()))
                return false;
        for (const Rope* r : ropes)
            for (const Vec4& p : r->Positions())
                if (!Finite(Vec3(p)))
                    return false;
        return true;
    }

    EngineContext engine_;
    Runtime& runtime = engine_.GetRuntime();
    content::ContentLibrary& content =
        engine_.Provide(std::make_unique<content::ContentLibrary>(LIMBER_CONTENT_DIR));
    Scene* scene = nullptr;
    std::vector<Rope*> ropes;
    std::vector<Rigidbody*> bodies;
};

TEST_F(RopeDemoTest, TheFigureHangsWithLittleStretchAndComesToRest) {
    // Through the scripted drag and after it.
    Step(600);
    ASSERT_TRUE(AllFinite());
    EXPECT_LT(MostStretch(), 0.02f);
    // The arms lift along their ropes: each lower arm points up its rope.
    for (const char* name : {"LeftArmRope", "RightArmRope"}) {
        SCOPED_TRACE(name);
        const Rope* r = RopeNamed(name);
        ASSERT_NE(r, nullptr);
        const Rigidbody* arm = r->endAttachment.Get()->GetComponent<Rigidbody>();
        const Vec3 hand = Fastening(r);
        const Vec3 along = glm::normalize(hand - arm->WorldPointOf(Vec3(0)));
        const Vec3 up = glm::normalize(r->ToWorld(Vec3(r->Positions()[0])) - hand);
        EXPECT_GT(glm::dot(along, up), std::cos(glm::radians(15.f)));
    }
    // Judged by how far the bodies move: the velocity a body held by a rope
    // reports is not its motion. At rest, not jittering: under a millimetre
    // over the last second.
    EXPECT_LT(Motion(60), 2.5e-3f);
}

// As the game drags: a velocity written on a particle near the end every
// physics step, towards a point beside and below the hand. The tied hand
// follows the pull, more than any other limb (the figure hangs from the
// others and swings along), and the figure settles once it stops.
TEST_F(RopeDemoTest, PullingARopeMovesItsLimbMostAndTheFigureSettlesAgain) {
    StopScriptedPulls();
    Step(300);
    Rope* pulled = RopeNamed("LeftArmRope");
    ASSERT_NE(pulled, nullptr);
    std::vector<Vec3> before;
    for (const Rope* r : ropes)
        before.push_back(Fastening(r));
    const int grabbed = pulled->ActiveParticleCount() - 3;
    const Vec3 goal =
        pulled->ToWorld(Vec3(pulled->Positions()[static_cast<size_t>(grabbed)])) + Vec3(0.6f, -0.5f, 0);
    for (int frame = 0; frame < 60; ++frame) {
        const Vec3 now = pulled->ToWorld(Vec3(pulled->Positions()[static_cast<size_t>(grabbed)]));
        pulled->Velocities()[static_cast<size_t>(grabbed)] =
            Vec4(pulled->FromWorld(goal) - pulled->FromWorld(now), 0) * 6.f;
        Step(1);
        ASSERT_TRUE(AllFinite());
    }
    const Vec3 towards = glm::normalize(Vec3(0.6f, -0.5f, 0));
    float pulledAlong = 0, othersMost = 0;
    for (size_t i = 0; i < ropes.size(); ++i) {
        const Vec3 moved = Fastening(ropes[i]) - before[i];
        if (ropes[i] == pulled)
            pulledAlong = glm::dot(moved, towards);
        else
            othersMost = std::max(othersMost, glm::length(moved));
    }
    EXPECT_GT(pulledAlong, 0.3f);
    EXPECT_GT(pulledAlong, othersMost) << "another limb moved more than the pulled one";
    EXPECT_LT(MostStretch(), 0.02f);
    Step(480);
    ASSERT_TRUE(AllFinite());
    EXPECT_LT(Motion(60), 2.5e-3f);
}

TEST_F(RopeDemoTest, FreezingAndReleasingATiedLimbNeitherJumpsNorExplodes) {
    Step(240);
    Rigidbody* arm = RopeNamed("LeftArmRope")->endAttachment.Get()->GetComponent<Rigidbody>();
    arm->SetConstraints(RigidbodyConstraints::FreezeAll);
    arm->SetIsKinematic(true);
    Step(60);
    ASSERT_TRUE(AllFinite());
    const std::vector<Vec3> held = Positions();
    arm->SetIsKinematic(false);
    arm->SetConstraints(RigidbodyConstraints::None);
    Step(1);
    const std::vector<Vec3> released = Positions();
    for (size_t i = 0; i < bodies.size(); ++i)
        EXPECT_LT(glm::length(released[i] - held[i]), 0.02f) << bodies[i]->GetEntity()->Name();
    Step(480);
    ASSERT_TRUE(AllFinite());
    EXPECT_LT(MostStretch(), 0.02f);
    EXPECT_LT(Motion(60), 2.5e-3f);
}

TEST_F(RopeDemoTest, AHardYankLeavesNoNaNAndTheFigureSettlesAgain) {
    Step(120);
    for (Rope* r : ropes)
        if (RopePull* pull = r->GetComponent<RopePull>())
            pull->SetEnabled(false);
    for (int kick = 0; kick < 3; ++kick) {
        for (Rope* r : ropes)
            r->Velocities()[static_cast<size_t>(r->ActiveParticleCount() / 2)] = Vec4(1000, -1000, 1000, 0);
        Step(1);
        ASSERT_TRUE(AllFinite());
    }
    Step(300);
    ASSERT_TRUE(AllFinite());
    EXPECT_LT(MostStretch(), 0.02f);
    // A sway of a centimetre or two may remain; a figure the yank threw
    // loose moves metres.
    EXPECT_LT(Motion(30), 0.05f);
}

// The demo with its scripted drag, run in an engine of its own: every body's
// simulated position after `frames`.
std::vector<float> DemoRun(int frames) {
    EngineContext engine;
    Runtime& runtime = engine.GetRuntime();
    auto& content = engine.Provide(std::make_unique<content::ContentLibrary>(LIMBER_CONTENT_DIR));
    Scene& scene = runtime.Scenes().CreateScene("demo");
    if (!content.LoadSceneInto("scenes/physics_demo.json", scene))
        return {};
    for (int i = 0; i < frames; ++i)
        runtime.Step(1.0 / 60.0);
    std::vector<float> out;
    for (const Rigidbody* b : scene.FindEntity("Figure")->GetComponentsInChildren<Rigidbody>()) {
        const Vec3 p = b->SimulatedPosition();
        out.insert(out.end(), {p.x, p.y, p.z});
    }
    return out;
}

TEST(RopeDemoDeterminism, TheSameScriptedDragGivesTheSameBits) {
    const std::vector<float> first = DemoRun(600);
    const std::vector<float> second = DemoRun(600);
    ASSERT_FALSE(first.empty());
    ASSERT_EQ(first.size(), second.size());
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
}

}  // namespace
}  // namespace engine
