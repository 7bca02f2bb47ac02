/*
 * Samples the movement keys and publishes them in one step: the handlers run inside Fire, so
 * everyone listening has already reacted when Update returns.
 */
#include "framework/samples/InputSignalSystem.h"

#include "engine/input/Input.h"
#include "framework/samples/InputSignalData.h"
#include "framework/signals/SignalBus.h"

namespace framework::samples {

LIMBER_REFLECT_CLASS(InputSignalSystem, InjectedMono);

void InputSignalSystem::Reflect(engine::reflect::Registrar<InputSignalSystem>&) {}

void InputSignalSystem::Update() {
    // The test covers any key, not just the four below: with only space held, a signal still goes
    // out with all flags false.
    if (!engine::Input::AnyKey() || !_signalBus)
        return;
    InputSignalData data;
    data._isUp = engine::Input::GetKey("w");
    data._isDown = engine::Input::GetKey("s");
    data._isRight = engine::Input::GetKey("d");
    data._isLeft = engine::Input::GetKey("a");
    _signalBus->Fire(data);
}

}  // namespace framework::samples
