/*
 * Connects the hint offer to the view and its button. An offer activates the view, plays its
 * timeline and stores the callback that ShowAds later invokes; the finish signal only deactivates
 * the view and keeps the callback.
 */
#include "rope_v2/HintsUV.h"

#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace rope_v2 {

LIMBER_REFLECT_CLASS(HintsUV, framework::InjectedMono);

void HintsUV::Reflect(engine::reflect::Registrar<HintsUV>& r) {
    r.Field("view", &HintsUV::view);
    r.Field("interactiveButton", &HintsUV::interactiveButton);
    r.Method("Refresh", &HintsUV::Refresh);
    r.Method("ShowAds", &HintsUV::ShowAds);
}

void HintsUV::OnSyncStart() {
    _director = view ? view->GetComponent<engine::timeline::TimelinePlayer>() : nullptr;
    if (!_director)
        engine::Log::Warning(
            "HintsUV on '{}': its view has no TimelinePlayer; the hint shows without its sequence",
            GetEntity()->Name());
    if (_signalBus) {
        _signalBus->Sub(this, &HintsUV::OnShowUV);
        _signalBus->Sub(this, &HintsUV::OnFinishLevel);
    }
}

void HintsUV::OnShowUV(UVAttemptsViewer reference) {
    if (view)
        view->SetActive(true);
    // Played after the view is activated, because the player sits on the view's own entity.
    if (_director)
        _director->Play();
    OnShowAds = reference.OnShowAds;
}

void HintsUV::OnFinishLevel(ui::FinishLevelHandler::FinishSignal) {
    if (view)
        view->SetActive(false);
}

void HintsUV::StepBack() {
    if (!_director)
        return;
    // The quotient in single precision, added to the player's double time.
    const float back = engine::Time::DeltaTime() / -20.f;
    // A frame of 0.02 s gives -0.001, so a timeline at 1.0 s moves to 0.999 s.
    _director->SetTime(_director->Time() + static_cast<double>(back));
    _director->DeferredEvaluate();
}

void HintsUV::Refresh() {
    StepBack();
}

void HintsUV::ShowAds() {
    StepBack();
    // The callback is empty until the first offer arrives, and a press before that only steps the
    // timeline.
    if (OnShowAds)
        OnShowAds.Invoke();
}

}  // namespace rope_v2
