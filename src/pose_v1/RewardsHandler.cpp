/*
 * Both entry points, the shown reward and the pressed skip button, run one shared step that opens
 * the second finish panel and then asks the key display to light its keys. The key count is read
 * from the ScoreUV at that moment, so the score has to be computed first; until then the count is
 * 0.
 */
#include "pose_v1/RewardsHandler.h"

#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "framework/time/WaitSystem.h"
#include "monetization/AdsSystem.h"
#include "pose_v1/KeyScoreHandler.h"
#include "pose_v1/SaveAndWriteUtility.h"
#include "pose_v1/ScoreUV.h"

namespace pose_v1 {

LIMBER_REFLECT_CLASS(RewardsHandler, framework::InjectedMono);

void RewardsHandler::Reflect(engine::reflect::Registrar<RewardsHandler>& r) {
    r.Field("secondFinishStep", &RewardsHandler::secondFinishStep);
    r.Find("_waitSystem", &RewardsHandler::_waitSystem);
    r.In("_adsSystem", &RewardsHandler::_adsSystem);
    r.Find("_saveAndWriteUtility", &RewardsHandler::_saveAndWriteUtility);
    r.Get("_keyScoreHandler", &RewardsHandler::_keyScoreHandler);
    r.Get("_scoreUV", &RewardsHandler::_scoreUV);
    r.Method("OnShowReward", &RewardsHandler::OnShowReward);
    r.Method("PressSkipButton", &RewardsHandler::PressSkipButton);
}

void RewardsHandler::OnShowReward() {
    OpenStep();
}

void RewardsHandler::PressSkipButton() {
    // Set before the step runs, so the skip is remembered even when the step stops early for want
    // of a component.
    _levelSkipped = true;
    OpenStep();
}

void RewardsHandler::OpenStep() {
    if (secondFinishStep)
        secondFinishStep->SetActive(true);
    // The panel is already active here, so a missing component costs the keys only.
    if (!_keyScoreHandler || !_scoreUV) {
        engine::Log::Error(
            "RewardsHandler on '{}' needs a KeyScoreHandler and a ScoreUV on its own entity: "
            "no keys are lit",
            GetEntity()->Name());
        return;
    }
    _keyScoreHandler->OpenKeys(_scoreUV->multiplyValue);
}

}  // namespace pose_v1
