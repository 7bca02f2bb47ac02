#pragma once
// Drags limb handles with the primary pointer. On touch-down a ray from the
// main camera through the pointer, against the colliders on `bodyPartLayer`,
// picks the marker (MovingPoint) it hits and through it that marker's
// effector, unless the effector is already Saved. While the pointer is held
// the effector follows the finger in the plane parallel to the screen at its
// own depth, covering clamp(frame time x ikLerpSpeed, 0, 1) of the remaining
// distance each frame, once the finger has moved more than 0.01 world units
// from where it touched down. On release the effector is marked Lost and
// the pose checker decides what becomes of it.
#include "engine/core/Math.h"
#include "engine/physics/LayerMask.h"
#include "framework/di/InjectedMono.h"

namespace engine {
class Camera;
}

namespace pose_v1 {

class Effector;

class InverseKinematicHandler : public framework::InjectedMono {
  public:
    // World units the finger must travel from its touch-down point before
    // the effector moves at all, so a tap does not nudge a limb.
    static constexpr float kDeadZone = 0.01f;
    static constexpr float kRayLength = 9999.f;

    float ikLerpSpeed = 5.f;
    engine::LayerMask bodyPartLayer = engine::LayerMask::Everything();

    void Update() override;

    // Reads the pointer and drags (once per frame from Update).
    void InputResearch();
    // Picks the touched effector: a hit marker's effector, none when that
    // effector is Saved; a miss keeps the current one.
    void OnRayCastTarget();
    // The pointer's world point at the depth of the current effector; zero
    // without one.
    engine::Vec3 ShowScreenPointInSpaceForEffector() const;

    // The effector being dragged, or null (drivers and tests).
    Effector* CurrentEffector() const { return _currentEffector.Get(); }

    static void Reflect(engine::reflect::Registrar<InverseKinematicHandler>& r);

  protected:
    void OnSyncStart() override;

  private:
    engine::Ref<Effector> _currentEffector;
    engine::Ref<engine::Camera> _mainCamera;
    engine::Vec3 _targetPosition{0, 0, 0};
    engine::Vec3 _firstTapPosition{0, 0, 0};
};

}  // namespace pose_v1
