#pragma once
// Drag-to-pan for a developer's camera: while the primary pointer is held,
// the camera slides over the ground plane against the drag, at `Speed`
// world units per second whatever the drag's length. It never changes
// height.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/reflect/Reflect.h"

namespace utils {

class BasicCameraController : public engine::Behaviour {
  public:
    float Speed = 1.f;

    void Start() override;
    void Update() override;

    static void Reflect(engine::reflect::Registrar<BasicCameraController>& r);

  private:
    engine::Transform* _tr = nullptr;
    // The pointer of the previous frame, in screen fractions.
    engine::Vec2 _previousPos{0, 0};
};

}  // namespace utils
