#pragma once
// The key light: a directional light shining along its transform's forward
// axis. The first enabled one lights the scene; without one the renderer
// uses a soft light from the upper left, behind the camera.
#include "engine/core/Behaviour.h"
#include "engine/reflect/Reflect.h"

namespace engine {

class Light final : public Behaviour {
  public:
    bool IsBuiltIn() const override { return true; }

    Color color{1.f, 0.97f, 0.92f, 1.f};
    float intensity = 1.f;

    // The direction light travels, normalised.
    Vec3 Direction() const;

    static Light* Main();
    static Vec3 DefaultDirection();

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(reflect::Registrar<Light>& r);
};

}  // namespace engine
