#pragma once
// The start menu of a level scene: the level waits for the first release of
// the primary pointer (or a press of a button wired to OnClick), which fires
// OnStartLevel and hides the menu for good.
//
// Waiting: the menu's entity is active, its `_view` (the tap-to-start prompt)
// shows from the second frame on. Done: both are inactive. A release on the
// very first frame already starts the level. With a `_squashObject`, that
// object gets a short squash-and-stretch first and the level starts when it
// has ended; the menu is still waiting until then, and further taps or
// presses change nothing. OnStartLevel is fired exactly once per scene.
#include "engine/core/Action.h"
#include "engine/core/Entity.h"
#include "engine/routine/Routine.h"
#include "framework/di/InjectedMono.h"
#include "framework/signals/ISignal.h"

namespace ui {

class StartMenu : public framework::InjectedMono {
  public:
    // The level starts. Fired before the menu hides itself, so subscribers
    // run while its entity is still active.
    struct OnStartLevel : framework::ISignal {};

    // When true, any release of the primary pointer starts the level.
    bool IsTap = true;

    // Seconds of the start effect on `_squashObject`.
    static constexpr float SquashDuration = 0.3f;

    void Start() override;
    void Update() override;

    // Starts the level (through the effect when there is one). Also meant
    // for a button of the menu.
    void OnClick();

    bool IsWaiting() const { return !_starting; }

    static void Reflect(engine::reflect::Registrar<StartMenu>& r);

  private:
    engine::Routine ShowViewNextFrame();
    engine::Routine SquashRoutine(engine::Action callBack);
    void StartLevel();

    engine::Ref<engine::Entity> _view;
    engine::Ref<engine::Transform> _squashObject;
    bool _starting = false;
};

}  // namespace ui
