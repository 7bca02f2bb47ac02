/*
 * Changes a material's alpha by reading its colour, editing it and writing it back.
 */
#include "utils/MaterialExtensionMethods.h"

namespace utils {

void MaterialExtensionMethods::SetAlpha(engine::Material& material, float alpha) {
    engine::Color c = material.GetColor();
    // There is no upper limit: 1.5 stays 1.5.
    c.a = alpha <= 0.f ? 0.f : alpha;
    material.SetColor(c);
}

}  // namespace utils
