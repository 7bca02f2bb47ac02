#pragma once
// The rewards step of a first-version finish: opens the panel's second step
// and lights as many keys as the level earned. It sits on one entity with
// its ScoreUV and KeyScoreHandler and takes both from there. Its presence
// in the scene is what lets the finish flow triple an advert-paid reward.
#include "engine/core/Entity.h"
#include "framework/di/InjectedMono.h"
#include "ui/IRewardsHandler.h"

namespace monetization {
class AdsSystem;
}
namespace framework {
class WaitSystem;
}

namespace pose_v1 {

class KeyScoreHandler;
class SaveAndWriteUtility;
class ScoreUV;

class RewardsHandler : public framework::InjectedMono, public ui::IRewardsHandler {
  public:
    // Activates the second finish step and lights ScoreUV::multiplyValue
    // keys. The level flow calls it 2 s after the finish signal.
    void OnShowReward();
    // The skip button's press: the same step, remembered as skipped.
    void PressSkipButton();

    bool LevelSkipped() const { return _levelSkipped; }

    static void Reflect(engine::reflect::Registrar<RewardsHandler>& r);

  private:
    void OpenStep();

    engine::Ref<engine::Entity> secondFinishStep;
    engine::Ref<framework::WaitSystem> _waitSystem;
    engine::Ref<monetization::AdsSystem> _adsSystem;
    engine::Ref<SaveAndWriteUtility> _saveAndWriteUtility;
    engine::Ref<KeyScoreHandler> _keyScoreHandler;
    engine::Ref<ScoreUV> _scoreUV;
    bool _levelSkipped = false;
};

}  // namespace pose_v1
