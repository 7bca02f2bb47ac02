#pragma once
// The end of a limb that a rope holds: a small body of its own, tagged
// "Attach", jointed to the figure's lower arm or leg at the hand or foot.
// It knows its limb and the limb's target in the current pose.
//
// Positions are local to the attach's parent, which must not move with the
// figure (a scene root, or a fixed group): targets, circles and the
// comparison with the target all use that one space.
//
// Free: `inPlace` false, the body simulated. Placed, from MoveTo until
// UnFreezeRigidBody: `inPlace` true, every axis frozen, so the rope and the
// limb's joint see a fixed point while the tween carries it onto the target.
#include "engine/core/Math.h"
#include "engine/physics/Rigidbody.h"
#include "framework/di/InjectedMono.h"
#include "pose_v1/BodyPart.h"
#include "rope_v2/Position.h"

namespace rope_v2 {

class RopeAttach : public framework::InjectedMono {
  public:
    pose_v1::BodyPart currentBodyPart = pose_v1::BodyPart::LeftArm;
    bool inPlace = false;
    engine::Vec3 idealPosition{0};

    engine::Vec3 CurrentPosition() const;

    void UnFreezeRigidBody();
    // Tweens the local position onto `position` over `time` seconds (the
    // default ease) and freezes the body on every axis. The kinematic flag
    // is left as it is.
    void MoveTo(const engine::Vec3& position, float time);
    // This limb and where it stands now, as a pose record.
    Position CreateIdealPosition() const;

    engine::Rigidbody* Body() const { return _rigidBody.Get(); }

    static void Reflect(engine::reflect::Registrar<RopeAttach>& r);

  private:
    engine::Ref<engine::Rigidbody> _rigidBody;
};

}  // namespace rope_v2
