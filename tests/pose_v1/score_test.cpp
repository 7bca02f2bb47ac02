/*
 * Loads the finish screen template and checks the path from a number of attempts to keys, reward
 * and label texts. The attempts arrive as a signal on the bus, the score component turns them into
 * values, and the tests read these back from the component and from the win card. The second test
 * goes on through the finish signal and the rewards step to the key pictures.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Entity.h"
#include "engine/core/Transform.h"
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

// Every test starts from a freshly loaded template. The component pointers are looked up in SetUp,
// and a failed assertion there keeps the test body from running with a null one.
class ScoreTest : public PoseContentTest {
  protected:
    void SetUp() override {
        Load(R"([{"template": "templates/ui_finish_pose.json"}])");
        score = First<ScoreUV>();
        keys = First<KeyScoreHandler>();
        rewards = First<RewardsHandler>();
        ASSERT_TRUE(score && keys && rewards);
    }
    // A label of the win card, by its path below the card's body.
    std::string Text(const std::string& path) {
        // A path that finds nothing yields "<missing>", so a renamed label does not pass for an
        // empty one. The entity found must carry a Text.
        engine::Transform* t = score->GetEntity()->GetTransform().Find("WinPanel/WinView/Card/Body/" + path);
        return t ? t->GetEntity()->GetComponent<engine::Text>()->GetText() : "<missing>";
    }
    bool Lit(int slot) {
        // A slot counts as lit when its image shows the open-key sprite itself; the slot must be a
        // valid index into AllKeys.
        return keys->AllKeys()[static_cast<size_t>(slot)]->currentImage->GetSprite() == keys->OpenKey();
    }
    void Attempts(int n) { Bus().Fire(ChangeScoreAtFinish{.Attempts = n}); }

    ScoreUV* score = nullptr;
    KeyScoreHandler* keys = nullptr;
    RewardsHandler* rewards = nullptr;
};

TEST_F(ScoreTest, AttemptsDecideKeysRewardAndLabels) {
    EXPECT_EQ(Text("Attempts"), "") << "empty until the score is computed";
    struct Case {
        int attempts, keys, reward;
    };
    // Both tier bounds (16, 32) inclusive; the reward stops at 0 from 150
    // attempts on instead of going negative.
    const Case cases[] = {{4, 3, 892},  {12, 3, 876}, {16, 3, 868}, {17, 2, 566},  {32, 2, 536},
                          {33, 1, 234}, {150, 1, 0},  {151, 1, 0},  {100000, 1, 0}};
    // The expected rewards follow 300 x keys - 2 x attempts, held at 0 or above: 16 attempts give
    // 900 - 32 = 868, 17 give 600 - 34 = 566, and 150 give 300 - 300 = 0. All cases run on one
    // score, so each signal must replace the previous result completely.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attempts);
        Attempts(c.attempts);
        EXPECT_EQ(score->multiplyValue, c.keys);
        EXPECT_EQ(score->GetReward(), c.reward);
        EXPECT_EQ(Text("Attempts"), std::to_string(c.attempts) + " movements");
        EXPECT_EQ(Text("Earn/Amount"), std::to_string(c.reward));
        EXPECT_EQ(Text("BeforeAds/ExtraReward/Face/Amount"), std::to_string(3 * c.reward));
        EXPECT_EQ(Text("AfterAds/CollectTripled/Face/Amount"), std::to_string(3 * c.reward));
    }
}

TEST_F(ScoreTest, TheFinishPanelShowsTheScoreAndTheRewardsStepLightsTheEarnedKeys) {
    auto* finish = First<ui::FinishLevelHandler>();
    ASSERT_NE(finish, nullptr);
    EXPECT_EQ(finish->RewardsSource(), score) << "registered at start-up";

    // 20 attempts lie in the middle tier: two keys and 600 - 40 = 560.
    Attempts(20);
    // The signal carries 0 points while the label must read 560, so the amount shown comes from
    // the score and not from the signal.
    Bus().Fire(ui::FinishLevelHandler::FinishSignal{.IsWin = true, .AmountOfPoints = 0, .ShowPoints = true});
    Frames(121);
    EXPECT_TRUE(finish->GetEntity()->GetTransform().Find("WinPanel/WinView")->GetEntity()->ActiveSelf());
    EXPECT_EQ(Text("Earn/Amount"), "560");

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
