/*
 * Ties a hand entity and the timeline found beneath it to the start-level signal. The start-up
 * step finds the timeline, hides the hand and subscribes; each signal then shows and plays, until
 * StopTutorial reverses both.
 */
#include "pose_v1/TutorialHandling.h"

#include "engine/core/Log.h"
#include "engine/timeline/TimelinePlayer.h"

namespace pose_v1 {

LIMBER_REFLECT_CLASS(TutorialHandling, framework::InjectedMono);

void TutorialHandling::Reflect(engine::reflect::Registrar<TutorialHandling>& r) {
    r.Field("tutorialHand", &TutorialHandling::tutorialHand);
    r.Method("OnPlayTutorial", &TutorialHandling::OnPlayTutorial);
    r.Method("StopTutorial", &TutorialHandling::StopTutorial);
}

void TutorialHandling::OnSyncStart() {
    if (!tutorialHand) {
        engine::Log::Error("TutorialHandling on '{}' has no tutorial hand", GetEntity()->Name());
    } else {
        // Looked up while the hand has not yet been hidden here.
        _tutorialAnimation = tutorialHand->GetComponentInChildren<engine::timeline::TimelinePlayer>();
        tutorialHand->SetActive(false);
    }
    // Subscribed even without a hand; the null checks in OnPlayTutorial then make the signal do
    // nothing.
    if (_signalBus)
        _signalBus->Sub(this, &TutorialHandling::OnTapAtScreen);
}

void TutorialHandling::OnTapAtScreen(ui::StartMenu::OnStartLevel) {
    OnPlayTutorial();
}

void TutorialHandling::OnPlayTutorial() {
    if (tutorialHand)
        tutorialHand->SetActive(true);
    if (_tutorialAnimation)
        _tutorialAnimation->Play();
}

void TutorialHandling::StopTutorial() {
    if (tutorialHand)
        tutorialHand->SetActive(false);
    if (_tutorialAnimation)
        _tutorialAnimation->Stop();
}

}  // namespace pose_v1
