/*
 * Runs one named state at a time from the editor's list. Awake indexes the list by name, so it
 * must run before SetState can find anything. SetState exits the current state and starts a
 * routine, which calls Enter after the delay to make the new state active. The routine handle
 * tells SetState whether an entry is still pending.
 */
#include "framework/state/StateMachine.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/routine/Scheduler.h"

namespace framework {

LIMBER_REFLECT_CLASS(State, engine::Behaviour);
LIMBER_REFLECT_STRUCT(StateData);
LIMBER_REFLECT_CLASS(StateMachine, engine::Behaviour);

void State::Reflect(engine::reflect::Registrar<State>&) {}

void StateData::Reflect(engine::reflect::Registrar<StateData>& r) {
    r.Field("Name", &StateData::Name);
    r.Field("Component", &StateData::Component);
}

void StateMachine::Reflect(engine::reflect::Registrar<StateMachine>& r) {
    r.Field("states", &StateMachine::states);
}

void StateMachine::Awake() {
    for (const StateData& data : states) {
        stateDict[data.Name] = data;
        if (State* state = data.Component.Get())
            state->StateMachine = this;
    }
}

void StateMachine::SetState(const std::string& state, float waitTime) {
    auto it = stateDict.find(state);
    if (it == stateDict.end()) {
        engine::Log::Error("State does not exist: '{}' on '{}'", state, GetEntity()->Name());
        return;
    }
    engine::RoutineScheduler& scheduler = engine::Runtime::Current().Routines();
    const bool entryPending = routine && scheduler.IsRunning(routine);
    // Compares components, not names: two names that share one component count as the same state,
    // and the name is left unchanged.
    if (!entryPending && it->second.Component == activeState)
        return;
    activeStateName = state;
    if (State* leaving = activeState.Get())
        leaving->StateExit();
    if (entryPending)
        StopRoutine(routine);
    // The name is captured by value, since the caller's string may be gone when the delay ends.
    routine = StartRoutine(WaitTime(waitTime, engine::Action(this, [this, state] { Enter(state); })));
}

void StateMachine::Enter(const std::string& state) {
    // The entry is no longer pending: a SetState from inside StateEnter is
    // judged against the state just entered.
    routine = {};
    auto it = stateDict.find(state);
    if (it == stateDict.end())
        return;
    activeState = it->second.Component;
    if (State* entered = activeState.Get())
        entered->StateEnter();
}

// Parameters are taken by value so the coroutine owns them; a reference to SetState's temporary
// Action would dangle after the first suspension.
engine::Routine StateMachine::WaitTime(float time, engine::Action callBack) {
    co_await engine::Seconds{time};
    if (callBack)
        callBack.Invoke();
}

void StateMachine::Update() {
    // Empty until the first entry has run, so no state is ticked before its StateEnter.
    if (State* state = activeState.Get())
        state->StateUpdate();
}

void StateMachine::FixedUpdate() {
    if (State* state = activeState.Get())
        state->StateFixedUpdate();
}

}  // namespace framework
