// The demo scene as content builds it: the ragdoll figure on four ropes,
// one of them pulled by a scripted drag.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
    Step(300);
    ASSERT_TRUE(AllFinite());
    EXPECT_LT(MostStretch(), 0.02f);
    // Judged by how far the bodies move: the velocity a body held by a rope
    // reports is not its motion.
    EXPECT_LT(Motion(30), 0.02f);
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

}  // namespace
}  // namespace engine
