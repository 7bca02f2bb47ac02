/*
 * Registers EffectorsSystem with reflection as a Behaviour, without any fields.
 */
#include "engine/ik/EffectorsSystem.h"

namespace engine::ik {

LIMBER_REFLECT_CLASS(EffectorsSystem, engine::Behaviour);

}  // namespace engine::ik
