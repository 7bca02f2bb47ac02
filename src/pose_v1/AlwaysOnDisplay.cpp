/*
 * Registers the display component and its one field, bodyPart, with the reflection system.
 */
#include "pose_v1/AlwaysOnDisplay.h"

namespace pose_v1 {

LIMBER_REFLECT_CLASS(AlwaysOnDisplay, engine::Behaviour);

void AlwaysOnDisplay::Reflect(engine::reflect::Registrar<AlwaysOnDisplay>& r) {
    r.Field("bodyPart", &AlwaysOnDisplay::bodyPart);
}

}  // namespace pose_v1
