/*
 * Polls the keyboard into a single InputData that Start allocates and Update then overwrites in
 * place, so readers see fresh flags through the same pointer.
 */
#include "framework/samples/InputSystem.h"

#include "engine/input/Input.h"

namespace framework::samples {

LIMBER_REFLECT_CLASS(InputSystem, engine::Behaviour);

void InputSystem::Reflect(engine::reflect::Registrar<InputSystem>&) {}

void InputSystem::Start() {
    _inputData = std::make_unique<samples::InputData>();
}

void InputSystem::Update() {
    if (!_inputData)
        return;
    // All four flags are written on every pass, so a released key falls back to false.
    _inputData->_isUp = engine::Input::GetKey("w");
    _inputData->_isDown = engine::Input::GetKey("s");
    _inputData->_isRight = engine::Input::GetKey("d");
    _inputData->_isLeft = engine::Input::GetKey("a");
}

}  // namespace framework::samples
