/*
 * Turns each wait request into its own coroutine: the public methods start one, it suspends for
 * the asked time or for one frame, and both kinds end in the same guarded callback call.
 */
#include "framework/time/WaitSystem.h"

#include <exception>

#include "engine/core/Entity.h"
#include "engine/core/Guard.h"
#include "engine/core/Log.h"

namespace framework {

LIMBER_REFLECT_CLASS(WaitSystem, engine::Behaviour);

void WaitSystem::Reflect(engine::reflect::Registrar<WaitSystem>&) {}

engine::RoutineHandle WaitSystem::WaitRoutine(float seconds, engine::Action callBack) {
    return StartRoutine(WaitSecondsThenCall(seconds, std::move(callBack)));
}

engine::RoutineHandle WaitSystem::WaitFrameRoutine(engine::Action callBack) {
    return StartRoutine(WaitFrameThenCall(std::move(callBack)));
}

// The callback is taken by value so that it lives in the coroutine frame until the wait ends; a
// reference could dangle once the caller has returned.
engine::Routine WaitSystem::WaitSecondsThenCall(float seconds, engine::Action callBack) {
    co_await engine::Seconds{seconds};
    ValidateAndInvokeCallBack(callBack);
}

engine::Routine WaitSystem::WaitFrameThenCall(engine::Action callBack) {
    co_await engine::NextFrame{};
    ValidateAndInvokeCallBack(callBack);
}

void WaitSystem::ValidateAndInvokeCallBack(const engine::Action& callBack) {
    // Invoke skips a callback whose bound target is gone and runs free ones.
    engine::Guard([&] { callBack.Invoke(); },
                  [&] { return fmt::format("Wait callback on '{}' failed", GetEntity()->Name()); });
}

}  // namespace framework
