/*
 * Checks pointer-over-UI queries against a single panel on a canvas. The fixture builds the scene,
 * OverUiAt places the pointer and begins an input frame before asking, and the test then removes
 * one hit condition at a time.
 */
#include <gtest/gtest.h>

#include "engine/core/Entity.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "framework/FrameworkTest.h"
#include "utils/UiHelper.h"

namespace {

struct UiHelperTest : framework::testing::FrameworkTest {
    engine::InputState& input = engine_.Get<engine::InputState>();
    engine::Image* panel = nullptr;

    UiHelperTest() {
        engine::Entity* canvas = engine::Entity::Create("Canvas");
        canvas->AddComponent<engine::Canvas>();
        engine::Entity* e = engine::Entity::Create("Panel", &canvas->GetTransform());
        // Spans x 540 to 740 and y 310 to 410, so (640, 360) hits and (100, 100) misses.
        e->AddComponent<engine::RectTransform>()->sizeDelta = {200, 100};  // centred on 1280 x 720
        panel = e->AddComponent<engine::Image>();
    }

    bool OverUiAt(float x, float y) {
        input.OnPointerMove(x, y);
        input.BeginFrame();
        return utils::UiHelper::IsOnUi();
    }
};

TEST_F(UiHelperTest, OnlyRaycastTargetsUnderThePointerCount) {
    EXPECT_TRUE(OverUiAt(640, 360));
    // Queries at the pointer position the preceding OverUiAt call left in the shared input state.
    EXPECT_EQ(utils::UiHelper::RaycastMouse().size(), 1u);
    EXPECT_FALSE(OverUiAt(100, 100));
    EXPECT_TRUE(utils::UiHelper::RaycastMouse().empty()) << "the shared list is cleared by each query";
    panel->raycastTarget = false;
    EXPECT_FALSE(OverUiAt(640, 360));
    // Restored first so that only the inactive entity can account for the last miss.
    panel->raycastTarget = true;
    panel->GetEntity()->SetActive(false);
    EXPECT_FALSE(OverUiAt(640, 360));
}

}  // namespace
