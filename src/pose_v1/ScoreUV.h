#pragma once
// The score of a first-version level: turns the level's attempts
// (ChangeScoreAtFinish) into the reward and the key count, fills the finish
// panel's labels, and is the finish flow's rewards source, registered with
// the scene's FinishLevelHandler at start-up.
//
// Tiers, with n attempts (both bounds inclusive):
//   n <= idealScoreAttempts    3 keys, reward 900 - 2n
//   n <= mediumScoreAttempts   2 keys, reward 600 - 2n
//   otherwise                  1 key,  reward 300 - 2n
// The reward never goes below 0: a level that took more than 150 attempts
// earns nothing rather than costing money.
//
// The attempts label is empty from the start-up step until the score is
// computed. The finish flow may triple the reward later (an advert-paid
// extra reward); the labels keep what was computed.
#include "engine/core/Object.h"
#include "engine/ui/Text.h"
#include "framework/di/InjectedMono.h"
#include "pose_v1/ChangeScoreAtFinish.h"
#include "ui/IORewards.h"

namespace ui {
class FinishLevelHandler;
}

namespace pose_v1 {

class ScoreUV : public framework::InjectedMono, public ui::IORewards {
  public:
    static constexpr const char* AttemptsSuffix = " movements";

    int GetReward() const override { return _reward; }
    void SetReward(int reward) override { _reward = reward; }

    void OnShowFinishScore(ChangeScoreAtFinish reference);

    // The reward and key count for `attempts` with the given tier bounds.
    struct Score {
        int keys = 1;
        int reward = 0;
    };
    static Score Compute(int attempts, int idealScoreAttempts, int mediumScoreAttempts);

    // The key count of the level: 3, 2 or 1 once the score is computed.
    int multiplyValue = 0;

    static void Reflect(engine::reflect::Registrar<ScoreUV>& r);

  protected:
    void OnSyncStart() override;

  private:
    engine::Ref<engine::Text> attempts;
    engine::Ref<engine::Text> scoreMultiplier;
    engine::Ref<engine::Text> simpleScoreReward;
    engine::Ref<engine::Text> scoreMultiplierAfterAdsShowing;
    int idealScoreAttempts = 16;
    int mediumScoreAttempts = 32;
    int _reward = 0;
    engine::Ref<ui::FinishLevelHandler> _moneySystem;
};

}  // namespace pose_v1
