/*
 * Both tutorial signals end in Show, which either reveals the marker or hides it. Revealing
 * activates the view at once and leaves the animation to a delayed callback on the wait system,
 * whose handle is kept in `_routine`. The scene's start runs the hiding path, so the marker begins
 * hidden.
 */
#include "ui/ClickTutoralUi.h"

#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "framework/time/WaitSystem.h"

namespace ui {

LIMBER_REFLECT_CLASS(ClickTutoralUi, framework::InjectedMono);

void ClickTutoralUi::Reflect(engine::reflect::Registrar<ClickTutoralUi>& r) {
    r.Field("_view", &ClickTutoralUi::_view);
    r.Field("_animator1", &ClickTutoralUi::_animator1);
    r.In("_waitSystem", &ClickTutoralUi::_waitSystem);
    r.Sub("OnTutorialSignal", &ClickTutoralUi::OnTutorialSignal);
    r.Sub("OnTutorialPos", &ClickTutoralUi::OnTutorialPos);
}

void ClickTutoralUi::OnSyncStart() {
    StopAnimation();
}

void ClickTutoralUi::OnTutorialSignal(ClickTutorialSignal obj) {
    Show(obj.IsActive);
}

// The position is applied before Show, so the marker is already in place when it appears; an
// inactive signal moves it too.
void ClickTutoralUi::OnTutorialPos(ClickTutorialAnchorPositionSignal obj) {
    if (_view)
        _view->anchoredPosition = {obj.Position.x, obj.Position.y};
    Show(obj.IsActive);
}

void ClickTutoralUi::Show(bool value) {
    if (value) {
        StartAnimation();
    } else {
        StopAnimation();
    }
}

void ClickTutoralUi::StartAnimation() {
    if (_view)
        _view->GetEntity()->SetActive(true);
    if (!_waitSystem) {
        engine::Log::Error("ClickTutoralUi on '{}' has no WaitSystem: the animation does not start",
                           GetEntity()->Name());
        return;
    }
    // Keeps one start pending: active signals at 0 s and 0.3 s start the animation once, at 0.8 s.
    if (_routine)
        _waitSystem->StopRoutine(_routine);
    _routine = _waitSystem->WaitRoutine(AnimationDelay,
                                        engine::Action::Bind(this, &ClickTutoralUi::ActivateAnimator));
}

void ClickTutoralUi::ActivateAnimator() {
    // This wait has fired, so the next StartAnimation has nothing to stop.
    _routine = {};
    if (!_animator1)
        return;
    _animator1->GetEntity()->SetActive(true);
    _animator1->SetEnabled(true);
}

void ClickTutoralUi::StopAnimation() {
    if (_view)
        _view->GetEntity()->SetActive(false);
    if (_animator1) {
        _animator1->SetEnabled(false);
        _animator1->GetEntity()->SetActive(false);
    }
}

}  // namespace ui
