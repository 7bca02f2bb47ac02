#pragma once
// A circle display: an entity the pose checker only shows, hides and turns
// to face the main camera. `bodyPart` names the limb it stands for; the
// first version never reads it.
#include "engine/core/Behaviour.h"
#include "engine/reflect/Reflect.h"
#include "pose_v1/BodyPart.h"

namespace pose_v1 {

class AlwaysOnDisplay : public engine::Behaviour {
  public:
    BodyPart bodyPart = BodyPart::LeftArm;

    static void Reflect(engine::reflect::Registrar<AlwaysOnDisplay>& r);
};

}  // namespace pose_v1
