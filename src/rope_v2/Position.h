#pragma once
// One limb's target in a recorded pose: the rope attach's local position, in
// the space of the attach's parent.
#include "engine/core/Math.h"
#include "engine/reflect/Reflect.h"
#include "pose_v1/BodyPart.h"

namespace rope_v2 {

struct Position {
    Position() = default;
    Position(pose_v1::BodyPart part, const engine::Vec3& position)
        : bodyPart(part), pointPosition(position) {}

    pose_v1::BodyPart bodyPart = pose_v1::BodyPart::LeftArm;
    engine::Vec3 pointPosition{0};

    static void Reflect(engine::reflect::Registrar<Position>& r);
};

}  // namespace rope_v2
