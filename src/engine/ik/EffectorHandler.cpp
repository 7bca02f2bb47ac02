/*
 * Registers EffectorHandler as a Behaviour and exposes its limb choice as "Type".
 */
#include "engine/ik/EffectorHandler.h"

namespace engine::ik {

LIMBER_REFLECT_CLASS(EffectorHandler, engine::Behaviour);

void EffectorHandler::Reflect(reflect::Registrar<EffectorHandler>& r) {
    r.Field("Type", &EffectorHandler::Type);
}

}  // namespace engine::ik
