/*
 * Registers the component class and marks its scene progression reference to be filled by
 * injection.
 */
#include "bootstrap/ProgressionMono.h"

#include "bootstrap/SceneProgression.h"

namespace bootstrap {

LIMBER_REFLECT_CLASS(ProgressionMono, framework::InjectedMono);

void ProgressionMono::Reflect(engine::reflect::Registrar<ProgressionMono>& r) {
    r.In("_sceneProgression", &ProgressionMono::_sceneProgression);
}

}  // namespace bootstrap
