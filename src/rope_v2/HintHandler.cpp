/*
 * Turns the stream of RopeHints into at most one open hint offer. OnReceiveRopeHints counts misses
 * and fires UVAttemptsViewer with ShowAds as its callback; the view's button calls that back, and
 * the advert's result ends in OnHintAdvertFinished.
 */
#include "rope_v2/HintHandler.h"

#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "monetization/AdsSystem.h"
#include "rope_v2/Circles.h"
#include "rope_v2/HintsUV.h"
#include "rope_v2/UVAttemptsViewer.h"

namespace rope_v2 {

LIMBER_REFLECT_CLASS(HintHandler, framework::InjectedMono);

void HintHandler::Reflect(engine::reflect::Registrar<HintHandler>& r) {
    r.Field("hints", &HintHandler::hints);
    r.In("_adsSystem", &HintHandler::_adsSystem);
    r.Find("_hintsUV", &HintHandler::_hintsUV);
    r.Find("_circles", &HintHandler::_circles);
    r.Method("RefreshShowedBoolean", &HintHandler::RefreshShowedBoolean);
    r.Method("ChangeShowed", &HintHandler::ChangeShowed);
}

void HintHandler::OnSyncStart() {
    if (_signalBus)
        _signalBus->Sub(this, &HintHandler::OnReceiveRopeHints);
}

void HintHandler::Update() {
    if (!_hintsUV || !_hintsUV->interactiveButton)
        return;
    _hintsUV->interactiveButton->interactable = _adsSystem && _adsSystem->IsAvailable();
}

void HintHandler::OnReceiveRopeHints(RopeHints reference) {
    if (_showed)
        return;
    if (reference.CorrectAttempt) {
        _attempts = 0;
        return;
    }
    ++_attempts;
    // With hints at 3 the first two misses stop here and the third goes on. The count is kept when
    // no circle is hidden, so a fourth miss checks again.
    if (_attempts < hints || !_circles)
        return;
    // Placed circles are invisible too: a pose whose every hidden circle is
    // already placed has nothing left to reveal.
    bool anyHidden = false;
    for (const engine::Ref<Point>& point : _circles->ListWithCircles)
        anyHidden = anyHidden || (point && point->GetAlpha() == 0);
    if (!anyHidden)
        return;
    UVAttemptsViewer offer;
    offer.OnShowAds = engine::Action::Bind(this, &HintHandler::ShowAds);
    // Raised before the signal goes out, so a handler reacting to it already finds the offer open.
    _showed = true;
    if (_signalBus)
        _signalBus->Fire(offer);
}

void HintHandler::ShowAds() {
    if (!_adsSystem) {
        engine::Log::Error("HintHandler on '{}' has no AdsSystem: the hint cannot be paid",
                           GetEntity()->Name());
        return;
    }
    // The advert ends later, so the callback tests this reference in case the handler is gone by
    // then.
    engine::Ref<HintHandler> self(this);
    _adsSystem->ShowAds(Placement, [self](bool shown) {
        if (self)
            self->OnHintAdvertFinished(shown);
    });
}

void HintHandler::OnHintAdvertFinished(bool shown) {
    // Not paid: the offer stays and the button may be pressed again.
    if (!shown)
        return;
    // Completing a pose while the advert runs lowers the flag; raising it again counts the hint as
    // used for the current pose.
    _showed = true;
    if (_circles)
        _circles->ReturnVisibility();
    _attempts = 0;
}

}  // namespace rope_v2
