#pragma once
// The click tutorial: a marker that shows at once on an active signal and
// starts its animation half a second later; an inactive signal hides it and
// stops the animation. Hiding does not cancel a start already pending: when
// that fires, the animation's entity and the animation come back on while
// the marker stays hidden. A new active signal replaces a pending start.
//
// `_animator1` is the marker's animation: any behaviour that animates it
// (it is only switched on and off, with its entity).
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/routine/Routine.h"
#include "engine/ui/RectTransform.h"
#include "framework/di/InjectedMono.h"
#include "framework/signals/ISignal.h"

namespace framework {
class WaitSystem;
}

namespace ui {

class ClickTutoralUi : public framework::InjectedMono {
  public:
    struct ClickTutorialSignal : framework::ISignal {
        bool IsActive = false;
    };
    struct ClickTutorialAnchorPositionSignal : framework::ISignal {
        bool IsActive = false;
        // x and y are the marker's anchored position.
        engine::Vec3 Position{0, 0, 0};
    };

    static constexpr float AnimationDelay = 0.5f;

    void OnTutorialSignal(ClickTutorialSignal obj);
    void OnTutorialPos(ClickTutorialAnchorPositionSignal obj);

    static void Reflect(engine::reflect::Registrar<ClickTutoralUi>& r);

  protected:
    void OnSyncStart() override;

  private:
    void Show(bool value);
    void StartAnimation();
    void StopAnimation();
    void ActivateAnimator();

    engine::Ref<engine::RectTransform> _view;
    engine::Ref<engine::Behaviour> _animator1;
    engine::Ref<framework::WaitSystem> _waitSystem;
    engine::RoutineHandle _routine;
};

}  // namespace ui
