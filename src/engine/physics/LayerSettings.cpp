/*
 * Registers the layer-name asset with reflection, exposing its list of names as "layers".
 */
#include "engine/physics/LayerSettings.h"

namespace engine {

LIMBER_REFLECT_CLASS(LayerSettings, engine::content::DataAsset);

void LayerSettings::Reflect(reflect::Registrar<LayerSettings>& r) {
    r.Field("layers", &LayerSettings::layers);
}

}  // namespace engine
