#pragma once
// Limb IK for a figure: four two-bone limbs (upper and lower arm or leg,
// ending at the hand or foot joint) bent so that their ends follow goal
// entities, plus a body follow that shifts the body bone (the hips) a
// bounded step towards goals out of reach instead of leaving the limbs at
// full stretch short of them.
//
// Content names the bones by their path below this component's entity
// (`Hips/Spine/Chest/LeftUpperArm/LeftLowerArm/LeftHand`): a limb's `end`
// is the hand or foot joint, its parent the lower bone, the parent's parent
// the upper bone.
//
// Rest pose. At enable (or Bind) the limbs' local rotations, the body bone's
// local position and the bone lengths are captured; every solve starts from
// them, never from the previous frame's result, so a still goal gives the
// same pose every frame. While a limb has a goal and a weight above zero the
// IK owns its upper and lower bones' local rotations; the end bone's
// rotation is left as it is. While body follow is on, the body bone's
// position is owned too. A limb without a goal, or with weight 0, is not
// touched. Lengths hold for the scale at bind.
//
// Solved once per frame in FramePhase::IK by the context's IkSystem, which
// an enabled component joins; the goals are read where the frame left them.
#include <array>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Entity.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"
#include "engine/ik/BodyPart.h"
#include "engine/reflect/Reflect.h"

namespace engine::ik {

class IkSystem;

struct IkLimb {
    std::string end;         // path of the hand or foot joint below the component's entity
    Ref<Entity> goal;        // the effector: where the end should be
    float weight = 1.f;      // 0: rest pose, 1: fully solved; blends the bones' rotations
    Vec3 bendHint{0, 0, 1};  // bend direction in the component entity's space
    Ref<Entity> hint;        // when set, bend towards this entity instead

    static void Reflect(reflect::Registrar<IkLimb>& r);
};

class FullBodyIK final : public Behaviour {
  public:
    ~FullBodyIK() override;

    IkLimb leftArm;
    IkLimb rightArm;
    IkLimb leftLeg;
    IkLimb rightLeg;
    std::string body = "Hips";  // path of the bone the body follow moves
    // Share of an out-of-reach goal's gap the body closes, 0 (off) to 1.
    float bodyFollow = 0.5f;
    float bodyMaxOffset = 0.12f;  // world units the body may move from rest
    float bodySmoothing = 0.12f;  // seconds; time constant of the body's approach

    IkLimb& Limb(BodyPart part);
    const IkLimb& Limb(BodyPart part) const;

    // Finds the bones and captures the rest pose from their current locals.
    // Runs on first enable; call again after changing paths or the rest pose.
    // A limb whose bones are missing is reported once and skipped.
    void Bind();
    bool IsBound() const { return bound_; }
    // Whether the limb found its bones at the last Bind.
    bool HasChain(BodyPart part) const;
    // One solve over `dt` seconds of game time (the body follow's smoothing).
    void Solve(float dt);
    // How far the body bone stands from its rest position (world units).
    Vec3 BodyOffset() const { return bodyOffset_; }

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(reflect::Registrar<FullBodyIK>& r);

  private:
    friend class IkSystem;
    struct Chain {
        Ref<Transform> upper;
        Ref<Transform> lower;
        Ref<Transform> end;
        Quat restUpper{1, 0, 0, 0};  // local rotations of the rest pose
        Quat restLower{1, 0, 0, 0};
        Vec3 upperDirection{0, -1, 0};  // unit, upper to lower joint, in the upper bone's rest frame
        Vec3 lowerDirection{0, -1, 0};  // unit, lower to end joint, in the lower bone's rest frame
        Vec3 hinge{1, 0, 0};            // the middle joint's bend axis, in the upper bone's rest frame
        float upperLength = 0.f;
        float lowerLength = 0.f;
        bool usable = false;
    };
    // Limb field and its chain, by BodyPart order.
    std::array<IkLimb*, kBodyPartCount> Limbs();
    bool Active(const IkLimb& limb, const Chain& chain) const;
    Chain BindChain(const IkLimb& limb, BodyPart part) const;
    Vec3 BendHintWorld(const IkLimb& limb, const Vec3& root) const;
    void FollowWithBody(float dt);
    void SolveLimb(const IkLimb& limb, const Chain& chain) const;

    std::array<Chain, kBodyPartCount> chains_{};
    Ref<Transform> body_;
    Vec3 restBodyLocal_{0, 0, 0};
    Vec3 bodyOffset_{0, 0, 0};
    bool bound_ = false;
    IkSystem* system_ = nullptr;  // the system it joined; cleared by either side
};

}  // namespace engine::ik
