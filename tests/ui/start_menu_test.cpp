/*
 * Follows the start menu from its first frame to the start signal, and two displays tied to play:
 * the money corner and the level label. Build lays out the menu and registers it with the
 * recorder, which notes a start signal together with whether the menu was still active. Tests then
 * feed releases or clicks and step 0.125 s frames; the key rule is that a menu starts its level
 * once, whatever arrives later. The optional squash object puts an effect between the tap and the
 * signal.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/Text.h"
#include "ui/LevelText.h"
#include "ui/MoneyView.h"
#include "ui/StartMenu.h"
#include "ui/UiTest.h"

namespace ui::testing {
namespace {

using Heard = std::vector<std::string>;

class StartMenuTest : public UiTest {
  protected:
    StartMenu* menu = nullptr;
    engine::Ref<engine::Entity> menuEntity, view, logo;

    // The menu with its prompt (inactive, as authored), optionally with an
    // object for the start effect.
    void Build(bool isTap, bool withSquash, bool runFirstFrame = true) {
        Level(
            [&] {
                engine::Entity* e = engine::Entity::Create("StartMenu");
                menuEntity = e;
                view = engine::Entity::Create("TapToStart", &e->GetTransform());
                view->SetActive(false);
                menu = e->AddComponent<StartMenu>();
                SetField(*menu, "IsTap", isTap);
                SetRef(*menu, "_view", view.Get());
                // Without this object the start is immediate; with it the signal waits for the
                // effect to end.
                if (withSquash) {
                    logo = engine::Entity::Create("Logo");
                    SetRef(*menu, "_squashObject", &logo->GetTransform());
                }
                // Has to be the menu entity, because the recorder reports its state in the text
                // the tests compare.
                recorder->watched = e;
            },
            runFirstFrame);
    }
};

TEST_F(StartMenuTest, TheFirstReleaseStartsTheLevelOnceEvenOnTheVeryFirstFrame) {
    struct Case {
        const char* what;
        bool releaseOnFirstFrame;
    };
    for (const Case c : {Case{"first frame", true}, Case{"later", false}}) {
        SCOPED_TRACE(c.what);
        // The first frame is held back so that one case can put its release ahead of it.
        Build(true, false, /*runFirstFrame=*/false);
        if (c.releaseOnFirstFrame) {
            Release();
            Step();
            EXPECT_FALSE(view->ActiveSelf()) << "the prompt never showed";
        } else {
            Step();
            EXPECT_FALSE(view->ActiveSelf()) << "hidden on the first frame";
            Step();
            EXPECT_TRUE(view->ActiveSelf()) << "shown from the second frame";
            EXPECT_TRUE(recorder->heard.empty()) << "nothing starts without a tap";
            Release();
            Step();
        }
        // Fired before hiding: the subscriber saw the menu still active.
        EXPECT_EQ(recorder->heard, Heard{"start (menu active)"});
        EXPECT_FALSE(menuEntity->ActiveSelf());
        EXPECT_FALSE(view->ActiveSelf());
        Release();
        Step(3);
        EXPECT_EQ(recorder->heard.size(), 1u) << "a later release changes nothing";
    }
}

TEST_F(StartMenuTest, WithoutTapOnlyTheButtonStarts) {
    Build(false, false);
    Step();
    Release();
    Step(2);
    EXPECT_TRUE(recorder->heard.empty());
    EXPECT_TRUE(menuEntity->ActiveSelf());
    // Acts at once, with no frame stepped in between, so the signal heard below comes from the
    // call itself.
    menu->OnClick();
    menu->OnClick();  // the same frame: already done
    EXPECT_EQ(recorder->heard, Heard{"start (menu active)"});
    EXPECT_FALSE(menuEntity->ActiveSelf());
}

TEST_F(StartMenuTest, TheStartEffectPlaysFirstAndTheLevelStartsOnceWhenItEnds) {
    Build(true, true);
    // A scale other than 1 tells a return to the object's own scale from a reset to 1.
    logo->GetTransform().SetLocalScale({2, 2, 2});
    Step();
    Release();
    Step(2);  // the tap, then the effect's first frame
    EXPECT_TRUE(recorder->heard.empty()) << "still waiting while the effect plays";
    EXPECT_TRUE(menu->IsActiveAndEnabled());
    const engine::Vec3 squashed = logo->GetTransform().LocalScale();
    EXPECT_GT(squashed.x, 2.f) << "squashed wide";
    EXPECT_LT(squashed.y, 2.f) << "and flat";

    // Both inputs are swallowed while the effect runs, as the single signal below shows.
    menu->OnClick();  // a button press and another tap during the effect
    Release();
    // 0.3 s of effect at 0.125 s a frame: over within two more frames.
    Step(2);
    EXPECT_EQ(recorder->heard, Heard{"start (menu active)"});
    EXPECT_EQ(logo->GetTransform().LocalScale(), engine::Vec3(2, 2, 2)) << "back to its own scale";
    EXPECT_FALSE(menuEntity->ActiveSelf());
}

TEST_F(StartMenuTest, TheMoneyCornerShowsOnlyBetweenStartAndFinish) {
    // Win and loss alike have to hide the corner, so both go through the same steps in a scene of
    // their own.
    for (bool win : {true, false}) {
        SCOPED_TRACE(win ? "win" : "lose");
        engine::Ref<engine::Entity> corner;
        Level([&] {
            corner = engine::Entity::Create("MoneyCorner");
            // On an entity apart from the corner, so hiding the corner does not switch off the
            // component that has to show it again.
            auto* moneyView = engine::Entity::Create("MoneyView")->AddComponent<MoneyView>();
            SetRef(*moneyView, "_root", corner.Get());
        });
        EXPECT_FALSE(corner->ActiveSelf()) << "hidden from the scene's start";
        Bus().Fire(StartMenu::OnStartLevel{});
        EXPECT_TRUE(corner->ActiveSelf());
        FinishLevelHandler::FinishSignal finish;
        finish.IsWin = win;
        Bus().Fire(finish);
        EXPECT_FALSE(corner->ActiveSelf());
    }
}

TEST_F(UiTest, TheLevelLabelShowsTheCounterAsItIsWithOrWithoutThePrefix) {
    struct Case {
        bool prefix;
        const char* shown;
    };
    for (const Case c : {Case{true, "LEVEL 12"}, Case{false, "12"}}) {
        // Stored before the scene is built, since the label reads the counter once. It shows 12 as
        // it stands, with nothing added.
        prefs.SetInt("TotalFinishedScenes", 12);
        engine::Text* label = nullptr;
        Level([&] {
            engine::Entity* e = engine::Entity::Create("LevelLabel");
            label = e->AddComponent<engine::Text>();
            SetField(*e->AddComponent<LevelText>(), "_usePrefix", c.prefix);
        });
        EXPECT_EQ(label->GetText(), c.shown);
        prefs.SetInt("TotalFinishedScenes", 13);
        Step();
        EXPECT_EQ(label->GetText(), c.shown) << "written once per scene";
    }
}

}  // namespace
}  // namespace ui::testing
