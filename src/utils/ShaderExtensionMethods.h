#pragma once
// Switches a lit material between opaque, alpha-tested and the two blended
// render modes: the "_Mode" float, the blend factors, depth writes, the
// three alpha keywords and the render queue.
#include "engine/render/Material.h"

namespace utils {

class ShaderExtensionMethods {
  public:
    enum class BlendMode { Opaque = 0, Cutout = 1, Fade = 2, Transparent = 3 };

    // A value outside the four modes changes nothing.
    static void ChangeRenderMode(engine::Material& material, BlendMode blendMode);
};

}  // namespace utils
