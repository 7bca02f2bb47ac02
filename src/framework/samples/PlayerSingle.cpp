/*
 * Gives other components four one-direction moves, each a single frame's step along a world axis.
 */
#include "framework/samples/PlayerSingle.h"

#include "framework/samples/SampleMotion.h"

namespace framework::samples {

LIMBER_REFLECT_CLASS(PlayerSingle, SingleMono);

void PlayerSingle::Reflect(engine::reflect::Registrar<PlayerSingle>&) {}

// One call advances by the frame's time step, 0.02 units for a 0.02 s frame, so steady motion
// needs one call per frame.
void PlayerSingle::MoveUp() {
    MoveOneUnitPerSecond(GetTransform(), engine::math::Up);
}
void PlayerSingle::MoveDown() {
    MoveOneUnitPerSecond(GetTransform(), engine::math::Down);
}
void PlayerSingle::MoveLeft() {
    MoveOneUnitPerSecond(GetTransform(), engine::math::Left);
}
void PlayerSingle::MoveRight() {
    MoveOneUnitPerSecond(GetTransform(), engine::math::Right);
}

}  // namespace framework::samples
