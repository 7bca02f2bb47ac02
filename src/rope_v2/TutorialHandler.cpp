/*
 * Plays the rope's timeline and shows the hand on Subscribe; Unsubscribe puts another sequence
 * into the same player, plays it and hides the hand through a delayed callback. Each reference is
 * checked on its own, so a missing one drops only its own part of the guide.
 */
#include "rope_v2/TutorialHandler.h"

#include "engine/core/Entity.h"
#include "engine/core/Log.h"

namespace rope_v2 {

LIMBER_REFLECT_CLASS(TutorialHandler, framework::InjectedMono);

void TutorialHandler::Reflect(engine::reflect::Registrar<TutorialHandler>& r) {
    r.Field("changeRopeTimeLine", &TutorialHandler::changeRopeTimeLine);
    r.Field("ropeInitialColor", &TutorialHandler::ropeInitialColor);
    r.Field("tutorialHand", &TutorialHandler::tutorialHand);
    r.Find("_waitSystem", &TutorialHandler::_waitSystem);
    r.Method("Subscribe", &TutorialHandler::Subscribe);
    r.Method("Unsubscribe", &TutorialHandler::Unsubscribe);
}

void TutorialHandler::Subscribe() {
    if (changeRopeTimeLine)
        changeRopeTimeLine->Play();
    if (tutorialHand)
        tutorialHand->SetActive(true);
}

void TutorialHandler::Unsubscribe() {
    if (changeRopeTimeLine) {
        // The asset is replaced before Play, so the player runs ropeInitialColor and not the
        // sequence Subscribe started.
        changeRopeTimeLine->SetPlayableAsset(ropeInitialColor.Get());
        changeRopeTimeLine->Play();
    }
    if (_waitSystem) {
        _waitSystem->WaitRoutine(HandHideDelay, engine::Action::Bind(this, &TutorialHandler::HideHand));
    } else {
        engine::Log::Error("TutorialHandler on '{}' found no WaitSystem: the hand hides at once",
                           GetEntity()->Name());
        HideHand();
    }
}

void TutorialHandler::HideHand() {
    if (tutorialHand)
        tutorialHand->SetActive(false);
}

}  // namespace rope_v2
