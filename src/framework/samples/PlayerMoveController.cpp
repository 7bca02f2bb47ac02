/*
 * Turns held keys into calls on the injected PlayerSingle, so the player's transform moves and
 * this component's own does not.
 */
#include "framework/samples/PlayerMoveController.h"

namespace framework::samples {

LIMBER_REFLECT_CLASS(PlayerMoveController, InjectedMono);

void PlayerMoveController::Reflect(engine::reflect::Registrar<PlayerMoveController>& r) {
    r.In("_inputSystem", &PlayerMoveController::_inputSystem);
    r.In("_player", &PlayerMoveController::_player);
}

void PlayerMoveController::Update() {
    const samples::InputData* input = _inputSystem ? _inputSystem->InputData() : nullptr;
    PlayerSingle* player = _player.Get();
    if (!input || !player)
        return;
    // The four tests are independent: up with down cancels out, while up with right gives a
    // diagonal of about 1.41 units per second.
    if (input->IsUp())
        player->MoveUp();
    if (input->IsDown())
        player->MoveDown();
    if (input->IsLeft())
        player->MoveLeft();
    if (input->IsRight())
        player->MoveRight();
}

}  // namespace framework::samples
