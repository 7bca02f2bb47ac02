#pragma once
// The names of the layers, a content asset (see LayerMask.h): entry n names
// layer n; empty entries leave a layer unnamed.
#include <string>
#include <vector>

#include "engine/content/DataAsset.h"
#include "engine/reflect/Reflect.h"

namespace engine {

class LayerSettings final : public content::DataAsset {
  public:
    std::vector<std::string> layers;

    static void Reflect(reflect::Registrar<LayerSettings>& r);
};

}  // namespace engine
