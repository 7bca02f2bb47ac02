#pragma once
// A state of a StateMachine: a component registered in the machine's state
// list under a name. The machine sets `StateMachine` on its creation.
#include "engine/core/Behaviour.h"
#include "engine/reflect/Reflect.h"

namespace framework {

class StateMachine;

class State : public engine::Behaviour {
  public:
    ~State() override = default;

    // The machine that owns this state.
    engine::Ref<::framework::StateMachine> StateMachine;

    virtual void StateEnter() = 0;
    virtual void StateUpdate() = 0;
    virtual void StateFixedUpdate() = 0;
    virtual void StateExit() = 0;

    static void Reflect(engine::reflect::Registrar<State>& r);
};

}  // namespace framework
