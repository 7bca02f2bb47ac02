#pragma once
// Runs callbacks once, after a delay in game time or after one frame. Each
// pending wait is a frame routine owned by this component: disabling or
// destroying it (at the latest when its scene is replaced) ends every pending
// wait without running its callback. A caller cancels one wait by passing
// the returned handle to StopRoutine.
//
// A callback bound to an object runs only while that object lives; a free
// callback always runs. A callback that throws is logged as an error and
// nothing else happens: other waits are unaffected.
#include "engine/core/Action.h"
#include "engine/core/Behaviour.h"
#include "engine/reflect/Reflect.h"

namespace framework {

class WaitSystem final : public engine::Behaviour {
  public:
    // Waits `seconds` of game time (the callback never runs inside this
    // call, even for 0 or less), resuming at the first routine step at or
    // after that moment. Empty handle, and an error logged, when this
    // component cannot run routines (inactive or disabled).
    engine::RoutineHandle WaitRoutine(float seconds, engine::Action callBack);
    // Waits exactly one frame.
    engine::RoutineHandle WaitFrameRoutine(engine::Action callBack);

    static void Reflect(engine::reflect::Registrar<WaitSystem>& r);

  private:
    engine::Routine WaitSecondsThenCall(float seconds, engine::Action callBack);
    engine::Routine WaitFrameThenCall(engine::Action callBack);
    void ValidateAndInvokeCallBack(const engine::Action& callBack);
};

}  // namespace framework
