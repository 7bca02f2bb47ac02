/*
 * Checks three pieces of interface that react to signals or steps: a tutorial marker with a
 * delayed animation, a level progress bar and a counting label. The marker tests fire signals on
 * the bus and step 0.125 s frames around the half-second delay, partly to see what a second signal
 * does to a start already pending. The bar is driven by direct calls to SignalOnEvent after its
 * scene is built, and the counter needs no scene, only a label to write to.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "ui/ClickTutoralUi.h"
#include "ui/CounterAnimationWithStep.h"
#include "ui/UiProgressView.h"
#include "ui/UiTest.h"

namespace ui::testing {

class TestAnimator : public engine::Behaviour {};

namespace {

class ClickTutorialTest : public UiTest {
  protected:
    engine::Ref<engine::Entity> marker, animatorEntity;
    engine::Ref<TestAnimator> animator;
    engine::RectTransform* markerRect = nullptr;

    // The scene is built here, so each test begins with the marker already hidden by the tutorial.
    ClickTutorialTest() {
        Level([&] {
            marker = engine::Entity::Create("Hand");
            markerRect = marker->AddComponent<engine::RectTransform>();
            animatorEntity = engine::Entity::Create("HandAnimation");
            animator = animatorEntity->AddComponent<TestAnimator>();
            auto* tutorial = engine::Entity::Create("Tutorial")->AddComponent<ClickTutoralUi>();
            SetRef(*tutorial, "_view", markerRect);
            SetRef(*tutorial, "_animator1", animator.Get());
        });
    }
    void Signal(bool active) {
        ClickTutoralUi::ClickTutorialSignal s;
        s.IsActive = active;
        Bus().Fire(s);
    }
    // Both have to hold, since an enabled component on an inactive entity does not run.
    bool Animating() { return animatorEntity->ActiveSelf() && animator->Enabled(); }
};

TEST_F(ClickTutorialTest, HiddenAtStartShownAtOnceAnimatedHalfASecondLater) {
    EXPECT_FALSE(marker->ActiveSelf());
    EXPECT_FALSE(Animating());
    Signal(true);
    EXPECT_TRUE(marker->ActiveSelf());
    Step(3);
    EXPECT_FALSE(Animating());
    Step();  // 0.5 s
    EXPECT_TRUE(Animating());
    Signal(false);
    EXPECT_FALSE(marker->ActiveSelf());
    EXPECT_FALSE(Animating());
}

TEST_F(ClickTutorialTest, HidingDoesNotCancelAPendingStart) {
    Signal(true);
    // Hidden at 0.25 s, halfway to the start; two more frames reach 0.5 s, when it fires
    // regardless.
    Step(2);
    Signal(false);
    EXPECT_FALSE(marker->ActiveSelf());
    Step(2);
    EXPECT_TRUE(Animating()) << "the pending start still fires";
    EXPECT_FALSE(marker->ActiveSelf()) << "while the marker stays hidden";
}

TEST_F(ClickTutorialTest, ASecondActiveSignalReplacesThePendingStart) {
    Signal(true);
    Step(2);  // 0.25 s
    // Restarts the delay at 0.25 s, so the start moves from 0.5 s to 0.75 s.
    Signal(true);
    Step(2);  // 0.5 s after the first
    EXPECT_FALSE(Animating()) << "the first start was stopped";
    Step(2);  // 0.5 s after the second
    EXPECT_TRUE(Animating());
}

TEST_F(ClickTutorialTest, APositionSignalMovesTheMarkerEvenWhenInactive) {
    ClickTutoralUi::ClickTutorialAnchorPositionSignal s;
    // The third coordinate has no place in the 2D anchor and is dropped. IsActive keeps its
    // default here, and the marker stays hidden.
    s.Position = {120, -40, 9};
    Bus().Fire(s);
    EXPECT_EQ(markerRect->anchoredPosition, engine::Vec2(120, -40));
    EXPECT_FALSE(marker->ActiveSelf());
    s.IsActive = true;
    s.Position = {5, 6, 0};
    Bus().Fire(s);
    EXPECT_EQ(markerRect->anchoredPosition, engine::Vec2(5, 6));
    EXPECT_TRUE(marker->ActiveSelf());
}

TEST_F(UiTest, TheProgressBarFillsAFractionOfTheWidthMeasuredAtCreation) {
    engine::Ref<engine::Entity> panel;
    engine::RectTransform* fill = nullptr;
    engine::Text *current = nullptr, *next = nullptr;
    UiProgressView* view = nullptr;
    Level([&] {
        engine::Entity* canvas = engine::Entity::Create("Canvas");
        canvas->AddComponent<engine::Canvas>();
        panel = engine::Entity::Create("Progress", &canvas->GetTransform());
        panel->AddComponent<engine::RectTransform>()->sizeDelta = {600, 80};
        engine::Entity* bar = engine::Entity::Create("Fill", &panel->GetTransform());
        fill = bar->AddComponent<engine::RectTransform>();
        // Both anchors on one point make sizeDelta the bar's actual size rather than an offset
        // from the panel's, and the left pivot keeps its left end in place as the width changes.
        fill->anchorMin = fill->anchorMax = {0, 0.5f};
        fill->pivot = {0, 0.5f};
        fill->sizeDelta = {400, 30};
        current = engine::Entity::Create("Current", &panel->GetTransform())->AddComponent<engine::Text>();
        next = engine::Entity::Create("Next", &panel->GetTransform())->AddComponent<engine::Text>();
        auto* barView = panel->AddComponent<UiProgressViewBar>();
        SetRef(*barView, "_bar", fill);
        SetRef(*barView, "_currentLevelText", current);
        SetRef(*barView, "_nextLevelText", next);
        view = canvas->AddComponent<UiProgressView>();
        SetRef(*view, "_panel", panel.Get());
        SetRef(*view, "_viewBar", barView);
    });
    view->SignalOnEvent({.IsActiveView = false, .ProgressProc = 0.5f, .CurrentLevel = 4, .NextLevel = 5});
    EXPECT_FALSE(panel->ActiveSelf());
    EXPECT_EQ(fill->sizeDelta, engine::Vec2(200, 30)) << "the bar follows even while hidden";
    EXPECT_EQ(current->GetText(), "4");
    EXPECT_EQ(next->GetText(), "5");
    // A quarter of the original 400 is 100; a quarter of the 200 left by the first call would be
    // 50.
    view->SignalOnEvent({.IsActiveView = true, .ProgressProc = 0.25f, .CurrentLevel = 4, .NextLevel = 5});
    EXPECT_TRUE(panel->ActiveSelf());
    EXPECT_EQ(fill->sizeDelta.x, 100.f) << "of the width measured at creation, not the current one";
}

TEST(CounterAnimationWithStepTest, EachStepMovesTowardsTheEndAndStopsOnIt) {
    struct Case {
        int start, end, step;
        std::vector<std::string> shown;
    };
    // A step that would overshoot lands on the end: 0 by 3 goes 3, 6, 9, then 10 instead of 12,
    // and stays there. A step of 0 jumps straight to the end. The last row spans more than an int
    // can hold, so the distance to the end must not be computed in plain int arithmetic.
    const Case cases[] = {
        {0, 10, 3, {"3", "6", "9", "10", "10"}},
        {10, 0, 4, {"6", "2", "0"}},
        {5, 5, 2, {"5"}},
        {0, 7, 0, {"7"}},
        {-2147483647, 2147483647, 2147483647, {"0", "2147483647"}},
    };
    for (const Case& c : cases) {
        engine::Text label;
        CounterAnimationWithStep counter(c.start, c.end, c.step, &label);
        std::vector<std::string> shown;
        for (size_t i = 0; i < c.shown.size(); ++i) {
            counter.UpdateStep();
            shown.push_back(label.GetText());
        }
        EXPECT_EQ(shown, c.shown) << c.start << " to " << c.end << " by " << c.step;
        EXPECT_TRUE(counter.IsDone());
    }
}

}  // namespace
}  // namespace ui::testing
