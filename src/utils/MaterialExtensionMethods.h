#pragma once
#include "engine/render/Material.h"

namespace utils {

class MaterialExtensionMethods {
  public:
    // Keeps the main colour's red, green and blue; alpha becomes `alpha`,
    // or 0 for anything at or below 0.
    static void SetAlpha(engine::Material& material, float alpha);
};

}  // namespace utils
