#include <gtest/gtest.h>

#include <string>

#include "engine/core/Entity.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "pose_v1/ChangeScoreAtFinish.h"
#include "pose_v1/KeyScoreHandler.h"
#include "pose_v1/PoseContentTest.h"
#include "pose_v1/RewardsHandler.h"
#include "pose_v1/ScoreUV.h"
#include "ui/FinishLevelHandler.h"

namespace pose_v1::testing {
namespace {

std::string Label(const char* id, const char* text) {
    return std::string(R"({"name": ")") + id + R"(", "id": ")" + id +
           R"(", "components": [{"type": "Text", "fields": {"text": ")" + text + R"("}}]})";
}
std::string Key(const char* id) {
    return std::string(R"({"name": ")") + id + R"(", "id": ")" + id +
           R"(", "components": [{"type": "Image", "fields": {"sprite": {"asset": "assets/ui/rounded.json"}}},
               {"type": "KeyElement", "fields": {"currentImage": {"ref": ")" +
           id + R"(", "component": "Image"}}}]})";
}

// The score view, key slots and rewards step on one entity, beside the
// template finish flow.
class ScoreTest : public PoseContentTest {
  protected:
    void SetUp() override {
        Load(R"([{"template": "templates/ui_finish.json"},
          {"name": "Score", "components": [
            {"type": "ScoreUV", "fields": {
              "attempts": {"ref": "attempts", "component": "Text"},
              "scoreMultiplier": {"ref": "x3", "component": "Text"},
              "simpleScoreReward": {"ref": "reward", "component": "Text"},
              "scoreMultiplierAfterAdsShowing": {"ref": "x3after", "component": "Text"}}},
            {"type": "KeyScoreHandler", "fields": {"openKey": {"asset": "assets/ui/circle.json"},
              "allKeys": [{"ref": "k0", "component": "KeyElement"}, {"ref": "k1", "component": "KeyElement"},
                          {"ref": "k2", "component": "KeyElement"}]}},
            {"type": "RewardsHandler", "fields": {"secondFinishStep": {"ref": "step"}}}],
           "children": [)" +
             Label("attempts", "0 movements") + "," + Label("x3", "") + "," + Label("reward", "") + "," +
             Label("x3after", "") + R"(,
             {"name": "Step", "id": "step", "active": false, "children": [)" +
             Key("k0") + "," + Key("k1") + "," + Key("k2") + "]}]}]");
        score = First<ScoreUV>();
        keys = First<KeyScoreHandler>();
        rewards = First<RewardsHandler>();
        ASSERT_TRUE(score && keys && rewards);
    }
    std::string Text(const char* name) { return ActiveText(score->GetEntity(), name); }
    static std::string ActiveText(engine::Entity* root, const char* name) {
        engine::Transform* t = root->GetTransform().Find(name);
        return t ? t->GetEntity()->GetComponent<engine::Text>()->GetText() : "<missing>";
    }
    bool Lit(int slot) {
        return keys->AllKeys()[static_cast<size_t>(slot)]->currentImage->GetSprite() == keys->OpenKey();
    }
    void Attempts(int n) { Bus().Fire(ChangeScoreAtFinish{.Attempts = n}); }

    ScoreUV* score = nullptr;
    KeyScoreHandler* keys = nullptr;
    RewardsHandler* rewards = nullptr;
};

TEST_F(ScoreTest, AttemptsDecideKeysRewardAndLabels) {
    EXPECT_EQ(Text("attempts"), "") << "empty until the score is computed";
    struct Case {
        int attempts, keys, reward;
    };
    // Both tier bounds (16, 32) inclusive; the reward stops at 0 from 150
    // attempts on instead of going negative.
    const Case cases[] = {{4, 3, 892},  {12, 3, 876}, {16, 3, 868}, {17, 2, 566},  {32, 2, 536},
                          {33, 1, 234}, {150, 1, 0},  {151, 1, 0},  {100000, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attempts);
        Attempts(c.attempts);
        EXPECT_EQ(score->multiplyValue, c.keys);
        EXPECT_EQ(score->GetReward(), c.reward);
        EXPECT_EQ(Text("attempts"), std::to_string(c.attempts) + " movements");
        EXPECT_EQ(Text("reward"), std::to_string(c.reward));
        EXPECT_EQ(Text("x3"), std::to_string(3 * c.reward));
        EXPECT_EQ(Text("x3after"), std::to_string(3 * c.reward));
    }
}

TEST_F(ScoreTest, TheFinishPanelShowsTheScoreAndTheRewardsStepLightsTheEarnedKeys) {
    auto* finish = First<ui::FinishLevelHandler>();
    ASSERT_NE(finish, nullptr);
    EXPECT_EQ(finish->RewardsSource(), score) << "registered at start-up";

    Attempts(20);
    Bus().Fire(ui::FinishLevelHandler::FinishSignal{.IsWin = true, .AmountOfPoints = 0, .ShowPoints = true});
    Frames(121);
    EXPECT_EQ(ActiveText(finish->GetEntity(), "WinPanel/WinView/Card/Body/Earn/Amount"), "560");

    rewards->OnShowReward();
    EXPECT_TRUE(keys->AllKeys()[0]->GetEntity()->ActiveInHierarchy()) << "the second step is open";
    EXPECT_TRUE(Lit(0));
    EXPECT_TRUE(Lit(1));
    EXPECT_FALSE(Lit(2)) << "two keys earned: the third slot keeps its picture";
    EXPECT_FALSE(rewards->LevelSkipped());

    keys->OpenKeys(7);  // more than the slots: every slot, and no further
    EXPECT_TRUE(Lit(2));
    rewards->PressSkipButton();
    EXPECT_TRUE(rewards->LevelSkipped());
}

}  // namespace
}  // namespace pose_v1::testing
