/*
 * Moves its own transform by flags it pulls from the injected input system in each Update.
 */
#include "framework/samples/PlayerController.h"

#include "framework/samples/SampleMotion.h"

namespace framework::samples {

LIMBER_REFLECT_CLASS(PlayerController, InjectedMono);

void PlayerController::Reflect(engine::reflect::Registrar<PlayerController>& r) {
    r.In("_inputSystem", &PlayerController::_inputSystem);
}

void PlayerController::Update() {
    // Either link may be empty, the reference itself or the data before the input system's Start;
    // both cases skip the frame.
    const samples::InputData* input = _inputSystem ? _inputSystem->InputData() : nullptr;
    if (!input)
        return;
    MoveByFlags(GetTransform(), input->IsUp(), input->IsDown(), input->IsLeft(), input->IsRight());
}

}  // namespace framework::samples
