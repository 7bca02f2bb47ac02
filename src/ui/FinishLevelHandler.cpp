/*
 * Carries a level from its finish signal to the next scene. OnFinishLevel accepts the first signal
 * and schedules WinStep or LoseStep, which fill a panel with the figure from Amount; from then on
 * the panels' buttons drive the flow. `_wasCalled` guards the signal and `_pressedNext` the
 * credit, and neither is reset here. The rewards source links the steps: what OnPressAfterAds
 * writes to it is what OnPressNext reads and credits.
 */
#include "ui/FinishLevelHandler.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "bootstrap/SceneProgression.h"
#include "engine/core/Log.h"
#include "framework/time/WaitSystem.h"
#include "framework/utils/EntityUtils.h"
#include "monetization/AdsSystem.h"
#include "monetization/AnalyticsHandler.h"
#include "monetization/MoneySystem.h"
#include "ui/FinishView.h"
#include "ui/IRewardsHandler.h"

namespace ui {

LIMBER_REFLECT_CLASS(FinishLevelHandler, bootstrap::ProgressionMono);

void FinishLevelHandler::Reflect(engine::reflect::Registrar<FinishLevelHandler>& r) {
    r.In("_adsSystem", &FinishLevelHandler::_adsSystem);
    r.In("_analytics", &FinishLevelHandler::_analytics);
    r.In("_progression", &FinishLevelHandler::_progression);
    r.In("_money", &FinishLevelHandler::_money);
    r.In("_wait", &FinishLevelHandler::_wait);
    r.Field("_success", &FinishLevelHandler::_success);
    r.Field("_fail", &FinishLevelHandler::_fail);
    r.Field("beforeAds", &FinishLevelHandler::beforeAds);
    r.Field("afterAds", &FinishLevelHandler::afterAds);
    r.Field("_delayOnWin", &FinishLevelHandler::_delayOnWin);
    r.Field("_delayOnLose", &FinishLevelHandler::_delayOnLose);
    r.Find("_saveAndWriteUtility", &FinishLevelHandler::_saveAndWriteUtility);
    r.Find("_pointsShowingManager", &FinishLevelHandler::_pointsShowingManager);
    r.Sub("OnFinishLevel", &FinishLevelHandler::OnFinishLevel);
    r.Method("OnPressReplay", &FinishLevelHandler::OnPressReplay);
    r.Method("OnPressExtraReward", &FinishLevelHandler::OnPressExtraReward);
    r.Method("OnPressAfterAds", &FinishLevelHandler::OnPressAfterAds);
    r.Method("OnPressNext", &FinishLevelHandler::OnPressNext);
}

void FinishLevelHandler::OnSyncStart() {
    // WinStep reads only the weak handle, so until this runs it finds no points display to notify.
    _pointsShowing.Reset(_pointsShowingManager);
}

// A later call replaces the earlier source, and null clears it.
void FinishLevelHandler::Initialize(IORewards* reference) {
    _scoreUv.Reset(reference);
    // Sources are scene components, held weakly; anything else cannot be.
    if (reference && !_scoreUv)
        engine::Log::Error(
            "FinishLevelHandler on '{}': the rewards source is not a scene object and is ignored",
            GetEntity()->Name());
}

void FinishLevelHandler::OnFinishLevel(FinishSignal obj) {
    if (_wasCalled) {
        engine::Log::Warning("Ignore second time call");
        return;
    }
    // Set before the WaitSystem check, so a signal that finds no WaitSystem still counts as the
    // scene's one finish.
    _wasCalled = true;
    if (!_wait) {
        engine::Log::Error("FinishLevelHandler on '{}' has no WaitSystem: no finish panel is shown",
                           GetEntity()->Name());
        return;
    }
    if (obj.IsWin) {
        // The signal is captured by value because the step runs after this call has returned. The
        // reward itself is read only when the delay ends, so a source registered or changed during
        // the wait still counts.
        _wait->WaitRoutine(_delayOnWin, engine::Action(this, [this, obj] { WinStep(obj); }));
    } else {
        _wait->WaitRoutine(_delayOnLose, engine::Action(this, [this, obj] { LoseStep(obj); }));
    }
}

// The source wins over the signal: with a source at 500 and AmountOfPoints at 80, the panel shows
// 500.
int FinishLevelHandler::Amount(const FinishSignal& obj) const {
    if (IORewards* source = _scoreUv.Get())
        return source->GetReward();
    return obj.AmountOfPoints;
}

void FinishLevelHandler::WinStep(FinishSignal obj) {
    if (IPointsShowingManager* points = _pointsShowing.Get())
        points->OnShowFinishLevel();
    // Read after the points display has been told, so a reward changed in that call is the one
    // shown.
    const int amount = Amount(obj);
    if (FinishView* view = _success.Get()) {
        view->Show(obj.ShowPoints, amount);
    } else {
        engine::Log::Error("FinishLevelHandler on '{}' has no win panel to show", GetEntity()->Name());
    }
}

void FinishLevelHandler::LoseStep(FinishSignal obj) {
    // The failure is reported when the delay ends, not when the signal arrives, and does not
    // depend on a lose panel being there.
    if (_analytics && _progression)
        _analytics->LevelFail(_progression->TotalFinishedScenes());
    const int amount = Amount(obj);
    if (FinishView* view = _fail.Get()) {
        view->Show(false, amount);
    } else {
        engine::Log::Error("FinishLevelHandler on '{}' has no lose panel to show", GetEntity()->Name());
    }
}

void FinishLevelHandler::OnPressReplay() {
    if (_sceneProgression)
        _sceneProgression->ReloadScene();
}

void FinishLevelHandler::OnPressExtraReward() {
    if (!_adsSystem) {
        engine::Log::Error("FinishLevelHandler on '{}' has no AdsSystem: no extra reward",
                           GetEntity()->Name());
        return;
    }
    // The advert can finish after this component is gone. The callback therefore holds a weak
    // reference and tests it, where a raw `this` would dangle.
    const engine::Ref<FinishLevelHandler> self = this;
    _adsSystem->ShowAds(ExtraRewardPlacement, [self](bool gotReward) {
        // An advert that ends without a reward leaves `beforeAds` and `afterAds` as they were.
        if (gotReward && self)
            self->OnShowedAds();
    });
}

void FinishLevelHandler::OnShowedAds() {
    if (beforeAds)
        beforeAds->SetActive(false);
    if (afterAds)
        afterAds->SetActive(true);
}

void FinishLevelHandler::OnPressAfterAds() {
    if (!framework::EntityUtils::Find<IRewardsHandler>().empty()) {
        if (IORewards* source = _scoreUv.Get()) {
            // Tripled in 64 bits and clamped before narrowing: 1,000,000,000 becomes 3,000,000,000
            // and is stored as 2,147,483,647, where int arithmetic would overflow.
            const int64_t tripled = static_cast<int64_t>(source->GetReward()) * 3;
            source->SetReward(static_cast<int>(std::clamp<int64_t>(tripled, std::numeric_limits<int>::min(),
                                                                   std::numeric_limits<int>::max())));
        } else {
            // Nothing to triple: the next press credits the default reward.
            engine::Log::Warning("FinishLevelHandler on '{}': a rewards step but no rewards source",
                                 GetEntity()->Name());
        }
    }
    // Reached with or without a tripling. A source at 400 is credited as 1200 when the scene has a
    // rewards step, and as 400 when it has none.
    OnPressNext();
}

void FinishLevelHandler::OnPressNext() {
    if (_pressedNext) {
        engine::Log::Warning(
            "FinishLevelHandler on '{}': Next was already pressed; the reward is credited once",
            GetEntity()->Name());
        return;
    }
    // Set before the credit and the load, so a press that arrives while either is under way is
    // already refused.
    _pressedNext = true;
    if (_money) {
        IORewards* source = _scoreUv.Get();
        _money->Add(source ? source->GetReward() : DefaultReward);
    } else {
        engine::Log::Error("FinishLevelHandler on '{}' has no MoneySystem: the reward is not credited",
                           GetEntity()->Name());
    }
    // Comes after the credit, and runs even when there was no MoneySystem to take it.
    if (_sceneProgression)
        _sceneProgression->LoadNextScene(true);
}

}  // namespace ui
