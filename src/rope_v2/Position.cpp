/*
 * Registers both fields of the pose record with the reflection system under their string names.
 */
#include "rope_v2/Position.h"

namespace rope_v2 {

LIMBER_REFLECT_STRUCT_AS(Position, "rope_v2::Position");

void Position::Reflect(engine::reflect::Registrar<Position>& r) {
    r.Field("bodyPart", &Position::bodyPart);
    r.Field("pointPosition", &Position::pointPosition);
}

}  // namespace rope_v2
