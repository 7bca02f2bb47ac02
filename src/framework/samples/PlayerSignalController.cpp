/*
 * Moves its own transform when an InputSignalData arrives, and defines no Update of its own to
 * poll input.
 */
#include "framework/samples/PlayerSignalController.h"

#include "framework/samples/SampleMotion.h"

namespace framework::samples {

LIMBER_REFLECT_CLASS(PlayerSignalController, InjectedMono);

void PlayerSignalController::Reflect(engine::reflect::Registrar<PlayerSignalController>& r) {
    r.Sub("OnInputData", &PlayerSignalController::OnInputData);
}

// Each call moves by a full frame's step, so two signals in one frame move it twice as far.
void PlayerSignalController::OnInputData(InputSignalData obj) {
    MoveByFlags(GetTransform(), obj.IsUp(), obj.IsDown(), obj.IsLeft(), obj.IsRight());
}

}  // namespace framework::samples
