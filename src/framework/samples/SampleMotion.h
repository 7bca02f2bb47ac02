#pragma once
// The samples' one way of moving: one world unit per second along a world
// axis, scaled by the frame's time step. Flags are applied in the order up,
// down, left, right; several may apply in one frame.
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace framework::samples {

inline void MoveOneUnitPerSecond(engine::Transform& transform, const engine::Vec3& direction) {
    transform.SetPosition(transform.Position() + direction * engine::Time::DeltaTime());
}

inline void MoveByFlags(engine::Transform& transform, bool up, bool down, bool left, bool right) {
    if (up)
        MoveOneUnitPerSecond(transform, engine::math::Up);
    if (down)
        MoveOneUnitPerSecond(transform, engine::math::Down);
    if (left)
        MoveOneUnitPerSecond(transform, engine::math::Left);
    if (right)
        MoveOneUnitPerSecond(transform, engine::math::Right);
}

}  // namespace framework::samples
