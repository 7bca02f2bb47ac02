/*
 * Registers the slot's image reference so that content can fill it in.
 */
#include "pose_v1/KeyElement.h"

namespace pose_v1 {

LIMBER_REFLECT_CLASS(KeyElement, engine::Behaviour);

void KeyElement::Reflect(engine::reflect::Registrar<KeyElement>& r) {
    r.Field("currentImage", &KeyElement::currentImage);
}

}  // namespace pose_v1
