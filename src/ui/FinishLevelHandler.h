#pragma once
// The end of a level: answers the first FinishSignal of the scene. After a
// pause it shows the win panel (or the lose panel), offers the extra-reward
// advert, and on the panels' buttons credits the reward and moves on to the
// next level or replays this one.
//
// One finish per scene: a second signal is ignored with the warning
// "Ignore second time call", and a second press of Next before the scene
// changes is ignored too, so the reward is credited once.
//
// Rewards: with a source registered through Initialize, its Reward is shown
// and credited; without one, the signal's AmountOfPoints is shown and 1200
// is credited. The money only takes amounts above 0; the next level still
// loads after a reward of 0.
#include <cstdint>

#include "bootstrap/ProgressionMono.h"
#include "engine/core/Entity.h"
#include "framework/signals/ISignal.h"
#include "ui/IORewards.h"
#include "ui/IPointsShowingManager.h"
#include "ui/ISaveAndWriteUtility.h"
#include "ui/InterfaceRef.h"

namespace monetization {
class AdsSystem;
class AnalyticsHandler;
class MoneySystem;
}  // namespace monetization
namespace framework {
class WaitSystem;
}

namespace ui {

class FinishView;

class FinishLevelHandler : public bootstrap::ProgressionMono {
  public:
    // The level has ended. Both game versions fire it with IsWin true.
    struct FinishSignal : framework::ISignal {
        bool IsWin = false;
        int32_t AmountOfPoints = 0;
        bool ShowPoints = false;
    };

    // Credited by Next when no rewards source is registered.
    static constexpr int DefaultReward = 1200;
    static constexpr const char* ExtraRewardPlacement = "ExtraReward";

    // Registers the level's rewards source (null: none), a scene component
    // read only while it lives.
    void Initialize(IORewards* reference);

    void OnFinishLevel(FinishSignal obj);

    // Buttons of the panels.
    void OnPressReplay();
    void OnPressExtraReward();
    void OnShowedAds();
    void OnPressAfterAds();
    void OnPressNext();

    bool WasCalled() const { return _wasCalled; }
    IORewards* RewardsSource() const { return _scoreUv.Get(); }

    static void Reflect(engine::reflect::Registrar<FinishLevelHandler>& r);

  protected:
    void OnSyncStart() override;

  private:
    void WinStep(FinishSignal obj);
    void LoseStep(FinishSignal obj);
    int Amount(const FinishSignal& obj) const;

    engine::Ref<monetization::AdsSystem> _adsSystem;
    engine::Ref<monetization::AnalyticsHandler> _analytics;
    engine::Ref<bootstrap::SceneProgression> _progression;
    engine::Ref<monetization::MoneySystem> _money;
    engine::Ref<framework::WaitSystem> _wait;
    engine::Ref<FinishView> _success;
    engine::Ref<FinishView> _fail;
    engine::Ref<engine::Entity> beforeAds;
    engine::Ref<engine::Entity> afterAds;
    float _delayOnWin = 2.f;
    float _delayOnLose = 2.f;
    // Filled by the scene-wide search at injection; held weakly from the
    // start-up step on.
    ISaveAndWriteUtility* _saveAndWriteUtility = nullptr;
    IPointsShowingManager* _pointsShowingManager = nullptr;
    InterfaceRef<IPointsShowingManager> _pointsShowing;
    bool _wasCalled = false;
    bool _pressedNext = false;
    InterfaceRef<IORewards> _scoreUv;
};

}  // namespace ui
