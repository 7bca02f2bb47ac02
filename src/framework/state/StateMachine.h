#pragma once
// Switches between named states with an optional delay before the new state
// is entered, and forwards the per-frame and per-fixed-step ticks to the
// active state.
//
// A switch exits the active state at once, but the new state becomes active
// only when its delayed entry runs (from a frame routine, never inside
// SetState): until then the left state keeps receiving ticks, while
// ActiveStateName already names the new one. A further switch while an entry
// is pending exits the active state again and replaces the pending entry.
//
// Asking for the active state does nothing when no entry is pending. With an
// entry pending, asking for the state being left is a switch like any
// other: the pending entry is dropped and that state is entered again after
// the delay, so the last request always wins.
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Action.h"
#include "engine/core/Behaviour.h"
#include "engine/reflect/Reflect.h"
#include "framework/state/State.h"
#include "framework/state/StateData.h"

namespace framework {

class StateMachine final : public engine::Behaviour {
  public:
    // Editor data: the registered states. A later entry with the same name
    // replaces an earlier one.
    std::vector<StateData> states;

    const std::string& ActiveStateName() const { return activeStateName; }
    State* ActiveState() const { return activeState.Get(); }

    void SetState(const std::string& state, float waitTime);

    void Awake() override;
    void Update() override;
    void FixedUpdate() override;

    static void Reflect(engine::reflect::Registrar<StateMachine>& r);

  private:
    engine::Routine WaitTime(float time, engine::Action callBack);
    void Enter(const std::string& state);

    std::unordered_map<std::string, StateData> stateDict;
    engine::Ref<State> activeState;
    std::string activeStateName;
    engine::RoutineHandle routine;
};

}  // namespace framework
