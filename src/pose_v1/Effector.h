#pragma once
// A limb handle: its entity is the IK goal of one limb of a figure, so the
// limb bends after it. The player never touches it directly; the drag
// handler moves it after the finger, and the pose checker snaps it onto its
// target or tweens it back to initialPosition.
//
// `moving` is set by the snap and cleared only when a new silhouette starts
// (MovingPoint::EditInitialPos): until then a second snap does nothing, not
// even set the state.
#include "engine/core/Math.h"
#include "framework/di/InjectedMono.h"
#include "pose_v1/BodyPart.h"
#include "pose_v1/EffectorState.h"
#include "pose_v1/GirlsID.h"

namespace pose_v1 {

class Effector : public framework::InjectedMono {
  public:
    BodyPart part = BodyPart::LeftArm;
    GirlsID girlID = GirlsID::A1;
    EffectorState state = EffectorState::Free;
    // True while the finger drags this handle.
    bool touchHeld = false;
    // World position the return tween goes to: where the handle stood at
    // start-up, and from each new silhouette on where its limb was left.
    engine::Vec3 initialPosition{0, 0, 0};
    bool moving = false;

    BodyPart Part() const { return part; }
    engine::Vec3 Position() const;
    void SetPosition(const engine::Vec3& world);

    // Snaps onto `targetPosition` (world) over `duration` seconds and marks
    // the handle Saved; nothing at all while a snap has already started.
    void MoveToTargetPosition(const engine::Vec3& targetPosition, float duration);
    // Marks the handle Free and tweens it back to initialPosition.
    void ReturnToInitialPosition(float duration);

    static void Reflect(engine::reflect::Registrar<Effector>& r);

  protected:
    void OnSyncStart() override;
};

}  // namespace pose_v1
