/*
 * Registers the scene reference type, whose path is stored under its own name.
 */
#include "bootstrap/SceneReference.h"

namespace bootstrap {

LIMBER_REFLECT_STRUCT(SceneReference);

void SceneReference::Reflect(engine::reflect::Registrar<SceneReference>& r) {
    r.Field("scenePath", &SceneReference::scenePath);
}

}  // namespace bootstrap
