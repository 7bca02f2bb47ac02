// The second version's tutorial as its level is composed: the pointing glove
// must show the pull the level asks for, on the figure as it hangs when play
// begins. Its finger comes onto the rope whose sequence pulses, and its drag
// from there goes the way, and about as far, as that rope's limb must travel
// to its first target.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/Host.h"
#include "engine/core/Entity.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/rope/Rope.h"
#include "engine/timeline/TimelinePlayer.h"
#include "rope_v2/RopeAttach.h"
#include "rope_v2/TutorialHandler.h"
#include "support/LevelSequence.h"
#include "support/SceneFixture.h"

namespace {

using engine::Vec2;
using engine::Vec3;
using engine::app::Host;
using engine::app::HostOptions;
using limber::testing::TempDir;

// Frames the figure hangs before the tutorial is looked at: as long as the
// level's authoring lets it settle before it records the hang.
constexpr int kSettleFrames = 120;
// How near the finger must come to the rope's drawn line (the rope is 0.035
// thick; the glove's tip is a finger's width).
constexpr float kOnRope = 0.05f;

float DistanceToSegment(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    const float t = len2 > 0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.f, 1.f) : 0.f;
    return glm::length(p - (a + ab * t));
}

// Distance in the picture plane (the camera looks along z) from `p` to the
// rope as it is drawn.
float DistanceToRope(engine::Rope& rope, Vec3 p) {
    const std::vector<engine::Vec4>& drawn = rope.RenderablePositions();
    float best = std::numeric_limits<float>::max();
    Vec2 previous{0};
    bool first = true;
    for (int i = 0; i < static_cast<int>(drawn.size()); ++i) {
        if (!rope.IsParticleActive(i))
            continue;
        const Vec3 w = rope.ToWorld(Vec3(drawn[static_cast<size_t>(i)]));
        const Vec2 at{w.x, w.y};
        if (!first)
            best = std::min(best, DistanceToSegment({p.x, p.y}, previous, at));
        previous = at;
        first = false;
    }
    return best;
}

TEST(RopeTutorialTest, TheGlovePressesOnThePulsingRopeAndDragsItTheWayItsLimbMustGo) {
    TempDir data;
    int tutorials = 0;
    for (const std::string& path : limber::testing::LevelSequence(LIMBER_CONTENT_DIR, "_secondVersion")) {
        SCOPED_TRACE(path);
        HostOptions options;
        options.headless = true;
        options.dataDir = data.Path();
        options.scene = path;
        Host host(options);
        ASSERT_TRUE(host.Init());
        for (int i = 0; i < kSettleFrames; ++i)
            host.StepFrame();
        engine::Scene* scene = host.GetRuntime().Scenes().ActiveScene();
        ASSERT_NE(scene, nullptr);
        auto* tutorial = static_cast<rope_v2::TutorialHandler*>(
            scene->FindActive(engine::Entity::IsA<rope_v2::TutorialHandler>()));
        if (!tutorial)
            continue;
        ++tutorials;

        // The pulsing rope, its limb and where that limb goes first.
        ASSERT_TRUE(tutorial->changeRopeTimeLine && tutorial->tutorialHand);
        auto* rope = tutorial->changeRopeTimeLine->GetEntity()->GetComponent<engine::Rope>();
        ASSERT_NE(rope, nullptr) << "the tutorial pulses a rope";
        ASSERT_TRUE(rope->endAttachment);
        const auto* limb = rope->endAttachment->GetComponent<rope_v2::RopeAttach>();
        ASSERT_NE(limb, nullptr);
        const Vec3 limbAt = limb->GetTransform().Position();
        const Vec3 travel = limb->idealPosition - limbAt;

        tutorial->Subscribe();
        host.StepFrame();
        auto* hand = tutorial->tutorialHand->GetComponent<engine::timeline::TimelinePlayer>();
        ASSERT_NE(hand, nullptr);
        ASSERT_EQ(hand->State(), engine::timeline::PlayState::Playing) << "the hand plays once shown";
        const std::vector<engine::SpriteRenderer*> glove =
            tutorial->tutorialHand->GetComponentsInChildren<engine::SpriteRenderer>();
        ASSERT_EQ(glove.size(), 1u);
        // The glove's pivot is the tip of its finger.
        const engine::Transform& finger = glove.front()->GetTransform();

        // Through one loop of the hand: the press is the first moment its
        // finger rests on the rope (a finger passing over it is no press);
        // where it is at the loop's end, the pull.
        std::optional<Vec3> press;
        float nearest = std::numeric_limits<float>::max();
        const double duration = hand->Duration();
        ASSERT_GT(duration, 0);
        constexpr double kStep = 0.02;
        constexpr int kRest = 5;  // samples: 0.1 s
        std::vector<Vec3> tips;
        for (double t = 0; t <= duration; t += kStep) {
            hand->SetTime(t);
            hand->Evaluate();
            tips.push_back(finger.Position());
            const float d = DistanceToRope(*rope, tips.back());
            nearest = std::min(nearest, d);
            const bool resting =
                tips.size() > kRest && glm::length(tips.back() - tips[tips.size() - 1 - kRest]) < 0.01f;
            if (!press && d < kOnRope && resting)
                press = tips.back();
        }
        ASSERT_TRUE(press) << "the finger never rests on the rope; nearest " << nearest;
        hand->SetTime(duration);
        hand->Evaluate();
        const Vec3 pull = finger.Position() - *press;
        EXPECT_LT(glm::length(Vec2(pull) - Vec2(travel)), 0.25f * glm::length(Vec2(travel)) + 0.02f)
            << "the drag goes (" << pull.x << ", " << pull.y << "), the limb must go (" << travel.x << ", "
            << travel.y << ")";
    }
    EXPECT_GE(tutorials, 1) << "no level of the second sequence has a tutorial";
}

}  // namespace
