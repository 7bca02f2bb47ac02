#pragma once
// An empty component kept with the IK scripts so content that places one
// loads; it has no fields and no behaviour.
#include "engine/core/Behaviour.h"
#include "engine/reflect/Reflect.h"

namespace engine::ik {

class EffectorsSystem final : public Behaviour {};

}  // namespace engine::ik
