// The second version's levels on the screen shapes players hold, from a tall
// 9:21 phone to a 21:9 landscape window: the backdrop fills the whole view
// (no sky at its sides or above it) and the hint card, once popped up, lies
// inside the screen with its badge.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/app/Host.h"
#include "engine/core/Entity.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Screen.h"
#include "engine/timeline/TimelinePlayer.h"
#include "engine/ui/RectTransform.h"
#include "rope_v2/HintsUV.h"
#include "support/LevelSequence.h"
#include "support/SceneFixture.h"

namespace {

using engine::Vec3;
using engine::app::Host;
using engine::app::HostOptions;
using limber::testing::TempDir;

// The element's screen rectangle together with its descendants'.
engine::Rect DrawnRect(const engine::Entity& element) {
    // The element's own rectangle seeds the union, so the element itself must carry a
    // RectTransform, while descendants may hang out over any side of it.
    engine::Rect out = element.GetComponent<engine::RectTransform>()->ScreenRect();
    for (const engine::RectTransform* rt : element.GetComponentsInChildren<engine::RectTransform>()) {
        const engine::Rect r = rt->ScreenRect();
        // The far edges are taken before the origin moves, because width and height are still
        // measured from the old origin. With out at x 10 and width 100 and a child at x 0 and
        // width 50, right is 110, x becomes 0 and the width 110. Moving x first would give a right
        // edge of 100 and cut off 10.
        const float right = std::max(out.x + out.width, r.x + r.width);
        const float top = std::max(out.y + out.height, r.y + r.height);
        out.x = std::min(out.x, r.x);
        out.y = std::min(out.y, r.y);
        out.width = right - out.x;
        out.height = top - out.y;
    }
    return out;
}

class RopeLayoutTest : public ::testing::Test {
  protected:
    // The screen size is static state that outlives a host, so it is put back for later tests in
    // the same process. Doing it here also covers a test body that a failed ASSERT ends early.
    void TearDown() override {
        engine::Screen::SetSize(engine::Screen::DefaultWidth, engine::Screen::DefaultHeight);
    }
};

TEST_F(RopeLayoutTest, TheBackdropFillsTheViewAndTheHintCardStaysOnScreenOnEveryShape) {
    struct Shape {
        int width, height;
    };
    // The ends of the range are 360x840, which is 9:21, and 1680x720, which is 21:9.
    const Shape shapes[] = {{360, 840}, {540, 960}, {720, 1280}, {1280, 720}, {1680, 720}};
    const std::vector<std::string> levels =
        limber::testing::LevelSequence(LIMBER_CONTENT_DIR, "_secondVersion");
    ASSERT_FALSE(levels.empty());
    TempDir data;
    // Only the ends of the sequence are run, each on all five shapes. A sequence of one level
    // simply runs that level twice.
    for (const std::string& path : {levels.front(), levels.back()}) {
        for (const Shape& shape : shapes) {
            SCOPED_TRACE(path + " at " + std::to_string(shape.width) + "x" + std::to_string(shape.height));
            // The size is set before the host exists, so that the scene loads and steps its first
            // frame on this shape.
            engine::Screen::SetSize(shape.width, shape.height);
            HostOptions options;
            options.headless = true;
            options.dataDir = data.Path();
            options.scene = path;
            Host host(options);
            ASSERT_TRUE(host.Init());
            host.StepFrame();
            engine::Scene* scene = host.GetRuntime().Scenes().ActiveScene();
            ASSERT_NE(scene, nullptr);

            // The view's corners where they meet the backdrop's front face.
            const engine::Camera* camera = engine::Camera::Main();
            engine::Entity* backdrop = scene->FindEntity("Backdrop");
            ASSERT_TRUE(camera && backdrop);
            const engine::Bounds box = backdrop->GetComponent<engine::MeshRenderer>()->WorldBounds();
            // ViewportToWorldPoint takes its z as a distance from the camera, so the front face's
            // world z is made relative first: a camera at z -10 and a face at z 5 give a depth of
            // 15. This relies on the camera looking toward larger z.
            const float depth = box.Min().z - camera->GetTransform().Position().z;
            for (const engine::Vec2 corner :
                 {engine::Vec2(0, 0), engine::Vec2(1, 0), engine::Vec2(0, 1), engine::Vec2(1, 1)}) {
                const Vec3 at = camera->ViewportToWorldPoint(Vec3(corner, depth));
                EXPECT_TRUE(at.x >= box.Min().x && at.x <= box.Max().x && at.y >= box.Min().y &&
                            at.y <= box.Max().y)
                    << "the view's corner (" << corner.x << ", " << corner.y
                    << ") meets the backdrop's plane at (" << at.x << ", " << at.y << "), past the backdrop";
            }

            // The hint card as an offer shows it, after its pop.
            auto* hints =
                static_cast<rope_v2::HintsUV*>(scene->FindActive(engine::Entity::IsA<rope_v2::HintsUV>()));
            ASSERT_TRUE(hints && hints->view);
            // The view is switched on and its timeline played by hand, so the check does not
            // depend on play going badly enough to earn a hint.
            hints->view->SetActive(true);
            auto* pop = hints->view->GetComponent<engine::timeline::TimelinePlayer>();
            ASSERT_NE(pop, nullptr);
            pop->Play();
            for (int i = 0; i < 40; ++i)
                host.StepFrame();
            // Measured only after the 40 frames, since the pop changes the card while it runs.
            const engine::Rect card = DrawnRect(*hints->view);
            EXPECT_GE(card.x, 0.f);
            EXPECT_GE(card.y, 0.f);
            EXPECT_LE(card.x + card.width, static_cast<float>(shape.width));
            EXPECT_LE(card.y + card.height, static_cast<float>(shape.height));
        }
    }
}

}  // namespace
