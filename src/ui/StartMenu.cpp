#include "ui/StartMenu.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "framework/signals/SignalBus.h"

namespace ui {

LIMBER_REFLECT_CLASS(StartMenu, framework::InjectedMono);

void StartMenu::Reflect(engine::reflect::Registrar<StartMenu>& r) {
    r.Field("_view", &StartMenu::_view);
    r.Field("IsTap", &StartMenu::IsTap);
    r.Field("_squashObject", &StartMenu::_squashObject);
    r.Method("OnClick", &StartMenu::OnClick);
}

void StartMenu::Start() {
    StartRoutine(ShowViewNextFrame());
}

engine::Routine StartMenu::ShowViewNextFrame() {
    co_await engine::NextFrame{};
    if (_view)
        _view->SetActive(true);
}

void StartMenu::Update() {
    if (IsTap && engine::Input::GetMouseButtonUp(0))
        OnClick();
}

void StartMenu::OnClick() {
    // A tap and a button press in one frame, or taps during the start
    // effect, must not start the level twice.
    if (_starting)
        return;
    _starting = true;
    StartRoutine(SquashRoutine(engine::Action::Bind(this, &StartMenu::StartLevel)));
}

void StartMenu::StartLevel() {
    if (_signalBus) {
        _signalBus->Fire(OnStartLevel{});
    } else {
        engine::Log::Error("StartMenu on '{}' has no signal bus: the level start reaches nobody",
                           GetEntity()->Name());
    }
    if (_view)
        _view->SetActive(false);
    GetEntity()->SetActive(false);
}

engine::Routine StartMenu::SquashRoutine(engine::Action callBack) {
    if (_squashObject) {
        // Squash flat and wide, stretch tall and narrow, settle: one wave of
        // a damped sine over the effect, keeping the volume roughly even.
        const engine::Vec3 rest = _squashObject->LocalScale();
        float elapsed = 0.f;
        while (elapsed < SquashDuration) {
            co_await engine::NextFrame{};
            if (!_squashObject)
                break;
            elapsed += engine::Time::DeltaTime();
            const float t = std::fmin(elapsed / SquashDuration, 1.f);
            const float wave = std::sin(t * 2.f * engine::math::Pi) * (1.f - t) * 0.25f;
            _squashObject->SetLocalScale({rest.x * (1.f + wave), rest.y * (1.f - wave), rest.z});
        }
        if (_squashObject)
            _squashObject->SetLocalScale(rest);
    }
    callBack.Invoke();
}

}  // namespace ui
