#pragma once
// A marker naming the limb an entity stands for, kept with the IK scripts.
// It has no behaviour: the solver reads its goals from FullBodyIK, never
// from here.
#include "engine/core/Behaviour.h"
#include "engine/ik/BodyPart.h"
#include "engine/reflect/Reflect.h"

namespace engine::ik {

class EffectorHandler final : public Behaviour {
  public:
    BodyPart Type = BodyPart::LeftArm;

    static void Reflect(reflect::Registrar<EffectorHandler>& r);
};

}  // namespace engine::ik
