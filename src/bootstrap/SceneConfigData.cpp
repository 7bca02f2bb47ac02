/*
 * Registers the asset class and its two stored sequences; the active choice is left out, so it
 * stays in memory.
 */
#include "bootstrap/SceneConfigData.h"

namespace bootstrap {

LIMBER_REFLECT_CLASS(SceneConfigData, engine::content::DataAsset);

void SceneConfigData::Reflect(engine::reflect::Registrar<SceneConfigData>& r) {
    r.Field("_firstVersion", &SceneConfigData::_firstVersion);
    r.Field("_secondVersion", &SceneConfigData::_secondVersion);
}

}  // namespace bootstrap
