/*
 * Drives the end of a level from the finish signal to the credited reward and the pending scene
 * load. Build assembles a scene with a win and a lose panel plus optional extras, Finish puts the
 * signal on the bus, and Step advances frames of 0.125 s until the handler's delay has run and a
 * panel appears. From there the tests press collect, the advert button or replay and read the
 * outcome from the preferences, the journal and the log. Settings that differ from the defaults
 * have to go through Begin before Build.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/prefs/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "ui/FinishLevelHandler.h"
#include "ui/FinishView.h"
#include "ui/IPointsShowingManager.h"
#include "ui/IRewardsHandler.h"
#include "ui/IUiAnimation.h"
#include "ui/UiTest.h"

namespace ui::testing {

// Stand-ins for the game versions' parts that the flow looks for.
class TestRewards : public engine::Behaviour, public IORewards {
  public:
    int reward = 0;
    int GetReward() const override { return reward; }
    void SetReward(int r) override { reward = r; }
};
// Empty because its presence alone changes the flow: with it in the scene the advert reward is
// tripled, and collect logs it by entity and type name.
class TestRewardsStep : public engine::Behaviour, public IRewardsHandler {};
class TestRewardAnimation : public engine::Behaviour, public IUiAnimation {
  public:
    int plays = 0;
    void PlayAnimation() override { ++plays; }
    // Half a second is four frames of 0.125 s, the wait that the collect test steps through before
    // it expects the interstitial.
    float ReturnWaitingTime() override { return 0.5f; }
};
class TestPoints : public engine::Behaviour, public IPointsShowingManager {
  public:
    int shown = 0;
    void OnShowFinishLevel() override { ++shown; }
};

namespace {

using Calls = std::vector<std::string>;

// The plain pointers do not own their components, which live on entities of the scene, so a Panel
// is of use only until the next scene is built.
struct Panel {
    FinishView* view = nullptr;
    engine::Ref<engine::Entity> root;
    engine::Text* earn = nullptr;
    engine::Text* level = nullptr;
    engine::Button* collect = nullptr;
};

class FinishFlowTest : public UiTest {
  protected:
    FinishLevelHandler* handler = nullptr;
    Panel win, lose;
    engine::Ref<engine::Entity> before, after;
    TestRewards* rewards = nullptr;
    TestRewardAnimation* animation = nullptr;
    TestPoints* points = nullptr;

    // All off gives the plainest scene: the panel shows the signal's amount and next credits the
    // default reward.
    struct Extras {
        bool rewardsSource = false;
        bool rewardsStep = false;
        bool rewardAnimation = false;
        bool pointsDisplay = false;
    };

    // The view component sits on the outer entity and the part it shows or hides is a child, so
    // hiding the child leaves the component's own entity active. Reads handler, which therefore
    // has to exist before this is called.
    Panel MakePanel(const char* name) {
        Panel p;
        engine::Entity* e = engine::Entity::Create(name);
        p.root = engine::Entity::Create(std::string(name) + " view", &e->GetTransform());
        p.earn = engine::Entity::Create("earn", &p.root->GetTransform())->AddComponent<engine::Text>();
        p.level = engine::Entity::Create("level", &p.root->GetTransform())->AddComponent<engine::Text>();
        p.collect =
            engine::Entity::Create("collect", &p.root->GetTransform())->AddComponent<engine::Button>();
        p.view = e->AddComponent<FinishView>();
        SetRef(*p.view, "_view", p.root.Get());
        SetRef(*p.view, "_earnText", p.earn);
        SetRef(*p.view, "_levelText", p.level);
        SetRef(*p.view, "collectButton", p.collect);
        // Wires the collect event the way scene data would: the reference named object is resolved
        // to handler, so OnCollect ends in OnPressNext.
        SetField(*p.view, "_onPress",
                 engine::reflect::Json::array({{{"target", {{"ref", "object"}}}, {"method", "OnPressNext"}}}),
                 handler);
        return p;
    }

    void Build(Extras x) {
        Level([&] {
            engine::Entity* e = engine::Entity::Create("Finish");
            handler = e->AddComponent<FinishLevelHandler>();
            win = MakePanel("Win");
            lose = MakePanel("Lose");
            before = engine::Entity::Create("before ads", &win.root->GetTransform());
            after = engine::Entity::Create("after ads", &win.root->GetTransform());
            // The face for after the advert starts hidden, so a test can tell a paid advert by the
            // swap of the two.
            after->SetActive(false);
            SetRef(*handler, "_success", win.view);
            SetRef(*handler, "_fail", lose.view);
            SetRef(*handler, "beforeAds", before.Get());
            SetRef(*handler, "afterAds", after.Get());
            if (x.rewardsSource)
                rewards = engine::Entity::Create("Score")->AddComponent<TestRewards>();
            if (x.rewardsStep)
                engine::Entity::Create("Rewards")->AddComponent<TestRewardsStep>();
            if (x.rewardAnimation)
                animation = engine::Entity::Create("Diamonds")->AddComponent<TestRewardAnimation>();
            if (x.pointsDisplay)
                points = engine::Entity::Create("Points")->AddComponent<TestPoints>();
        });
        // With no source in the scene this is skipped, and the handler takes the text's amount
        // from the signal.
        if (rewards)
            handler->Initialize(rewards);
    }

    void Finish(bool isWin, int points_) {
        FinishLevelHandler::FinishSignal s;
        s.IsWin = isWin;
        s.AmountOfPoints = points_;
        s.ShowPoints = true;
        Bus().Fire(s);
    }
    // -1 means that no balance was ever stored, which a stored 0 would not show.
    int Money() { return prefs.GetInt("PlayerMoney", -1); }
    size_t Interstitials() { return Journal().Of("publisher", "Interstitial.Show").size(); }
};

TEST_F(FinishFlowTest, TheWinPanelComesTwoSecondsAfterTheFirstSignalOnly) {
    Build({.pointsDisplay = true});
    Finish(true, 20);
    Finish(true, 99);
    EXPECT_EQ(Warnings("Ignore second time call"), 1);
    // Fifteen frames fall one short of the two seconds, so the next single step pins the exact
    // frame.
    Step(15);  // 1.875 s
    EXPECT_FALSE(win.view->IsShown());
    EXPECT_EQ(points->shown, 0);
    Step();  // 2 s
    EXPECT_TRUE(win.view->IsShown());
    EXPECT_FALSE(lose.view->IsShown());
    EXPECT_EQ(win.earn->GetText(), "20") << "the first signal's amount";
    EXPECT_EQ(win.level->GetText(), "Level 1");
    EXPECT_EQ(points->shown, 1);
    Step(40);
    EXPECT_EQ(points->shown, 1) << "one panel";
}

TEST_F(FinishFlowTest, AnAdvertPaidRewardIsTripledWhenTheLevelHasARewardsStep) {
    Build({.rewardsSource = true, .rewardsStep = true});
    rewards->reward = 140;
    Finish(true, 20);
    Step(16);
    EXPECT_EQ(win.earn->GetText(), "140") << "the source's reward, not the signal's";

    handler->OnPressExtraReward();
    Step(20);  // the advert runs its two seconds
    ASSERT_FALSE(before->ActiveSelf());
    EXPECT_TRUE(after->ActiveSelf());
    handler->OnPressAfterAds();
    // 140 from the source times 3 is 420, on a balance that starts out empty.
    EXPECT_EQ(Money(), 420);
    EXPECT_TRUE(rt.Scenes().HasPendingLoad()) << "the next level loads";
    // With nothing stored the level counts as 1, so finishing it stores 2.
    EXPECT_EQ(prefs.GetInt("TotalFinishedScenes", -1), 2);

    handler->OnPressNext();
    EXPECT_EQ(Money(), 420) << "credited once";
}

TEST_F(FinishFlowTest, AFailedAdvertKeepsTheFirstFaceAndCollectStillMovesOn) {
    engine::sdk::Settings settings;
    settings.ads.outcome = engine::sdk::RewardOutcome::Fail;
    Begin(settings);
    Build({});
    Finish(true, 20);
    Step(16);
    handler->OnPressExtraReward();
    Step(20);
    EXPECT_TRUE(before->ActiveSelf());
    EXPECT_FALSE(after->ActiveSelf());
    win.view->OnCollect();
    EXPECT_EQ(Interstitials(), 1u);
    // No tripling after a failed advert: the handler credits its default, as the scene has no
    // reward source.
    EXPECT_EQ(Money(), FinishLevelHandler::DefaultReward);
}

TEST_F(FinishFlowTest, WithoutASourceTheRewardAnimationPlaysAndNextCreditsTheDefault) {
    Build({.rewardAnimation = true});
    Finish(true, 20);
    Step(16);
    EXPECT_EQ(win.earn->GetText(), "20");
    win.view->OnCollect();
    EXPECT_EQ(animation->plays, 1);
    EXPECT_FALSE(win.collect->interactable);
    EXPECT_EQ(Interstitials(), 0u) << "the animation plays first";
    EXPECT_EQ(Money(), -1);
    Step(4);  // its half second
    ASSERT_EQ(Interstitials(), 1u);
    EXPECT_EQ(Journal().Of("publisher", "Interstitial.Show")[0].args["request"]["placement"], "NextLevel");
    EXPECT_EQ(log->Count(engine::LogLevel::Info, "Showed Inter"), 1);
    EXPECT_EQ(Money(), 1200) << "not the 20 shown";
    EXPECT_FALSE(win.collect->interactable) << "stays disabled until the scene changes";
}

TEST_F(FinishFlowTest, ARewardOfZeroCreditsNothingAndTheNextLevelStillLoads) {
    Build({.rewardsSource = true, .rewardsStep = true});
    prefs.SetInt("PlayerMoney", 7);
    Finish(true, 0);
    Step(16);
    win.view->OnCollect();
    // The balance of 7 stored above must come through untouched; both the source and the signal
    // carry 0.
    EXPECT_EQ(Money(), 7);
    EXPECT_TRUE(rt.Scenes().HasPendingLoad());
    // With a rewards step in the scene, collect names it and the bonus store
    // (none here) in two diagnostic lines.
    EXPECT_EQ(log->Count(engine::LogLevel::Info, "rewards Rewards (TestRewardsStep)"), 1);
    EXPECT_EQ(log->Count(engine::LogLevel::Info, "_saveAndWriteUtility "), 1);
}

TEST_F(FinishFlowTest, ALossReportsTheFailAndShowsTheLosePanelAfterItsDelay) {
    Build({});
    SetField(*handler, "_delayOnLose", 0.5);
    Finish(false, 33);
    // Three frames are 0.375 s; the fourth reaches the 0.5 s set above, and by then both the
    // report and the panel are due.
    Step(3);
    EXPECT_FALSE(sys.analytics->WasSentTransition());
    Step();
    EXPECT_TRUE(sys.analytics->WasSentTransition()) << "LevelFail reported";
    EXPECT_TRUE(lose.view->IsShown());
    EXPECT_FALSE(win.view->IsShown());
    EXPECT_EQ(lose.earn->GetText(), "33");
    handler->OnPressReplay();
    EXPECT_TRUE(rt.Scenes().HasPendingLoad());
    EXPECT_EQ(prefs.GetInt("TotalFinishedScenes", -1), -1) << "a replay does not count a level";
}

}  // namespace
}  // namespace ui::testing
