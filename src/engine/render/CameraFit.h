#pragma once
// Keeps a rectangle of the world in view on every screen shape: a
// `frameWidth` x `frameHeight` rectangle facing the camera at
// `frameDistance` in front of it, centred on its view axis. The camera's
// vertical field of view becomes the smallest that shows the whole
// rectangle, so a tall phone widens the view instead of cutting off what
// stands at the sides, and a wide window keeps the height. Set before the
// frame is drawn (LateUpdate), so a resize shows at once.
#include "engine/core/Behaviour.h"
#include "engine/reflect/Reflect.h"

namespace engine {

class Camera;

class CameraFit final : public Behaviour {
  public:
    bool IsBuiltIn() const override { return true; }

    float frameWidth = 8.f;
    float frameHeight = 12.f;
    float frameDistance = 10.f;

    // The vertical field of view, in degrees, that fits the frame at the
    // given width-to-height aspect (at most 170).
    float FieldOfViewFor(float aspect) const;

    void LateUpdate() override;

    static void Reflect(reflect::Registrar<CameraFit>& r);
};

}  // namespace engine
