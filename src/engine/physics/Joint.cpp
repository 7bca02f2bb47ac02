/*
 * Holds joint settings and makes the Bullet constraints for hinges, ball joints and fixed joints.
 * An enabled joint enrols in its scene's physics world, and setters flag it as changed and mark
 * that world dirty. Changing the connected body, the anchor or an axis also drops the rest pose,
 * since the joint frames depend on them; changing limits or collision keeps it. MakeConstraint
 * gets frames with the joint axis on x and adapts them to the constraint it creates.
 */
#include "engine/physics/Joint.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Entity.h"
#include "engine/physics/BulletWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

LIMBER_REFLECT_CLASS(Joint, engine::Behaviour);
LIMBER_REFLECT_CLASS(HingeJoint, engine::Joint);
LIMBER_REFLECT_CLASS(ConeTwistJoint, engine::Joint);
LIMBER_REFLECT_CLASS(FixedJoint, engine::Joint);

void Joint::Reflect(reflect::Registrar<Joint>& r) {
    r.Field("connectedBody", &Joint::connectedBody_);
    r.Field("anchor", &Joint::anchor_);
    r.Field("axis", &Joint::axis_);
    r.Field("enableCollision", &Joint::enableCollision_);
}

Joint::~Joint() {
    Leave();
}

void Joint::OnEnable() {
    // Enabling twice must not enrol the joint twice, and without a scene there is no world to
    // enrol in.
    if (world_ || !GetEntity()->GetScene())
        return;
    PhysicsWorld::For(*GetEntity()->GetScene()).AddJoint(this);
}

void Joint::OnDisable() {
    Leave();
}

void Joint::Leave() {
    // The destructor calls this as well as OnDisable, so the joint may already be out of the
    // world.
    if (world_)
        world_->RemoveJoint(this);
}

void Joint::MarkChanged() {
    changed_ = true;
    if (world_)
        world_->MarkDirty();
}

void Joint::SetConnectedBody(Rigidbody* body) {
    connectedBody_ = body;
    // The rest frames describe this body against its former partner, so they have to be taken
    // again for the new one.
    restKnown_ = false;
    MarkChanged();
}

void Joint::SetAnchor(const Vec3& anchor) {
    anchor_ = anchor;
    restKnown_ = false;
    MarkChanged();
}

void Joint::SetAxis(const Vec3& axis) {
    axis_ = axis;
    restKnown_ = false;
    MarkChanged();
}

void Joint::SetEnableCollision(bool enable) {
    // Has no bearing on the frames, so restKnown_ is left alone and limits keep their zero angle.
    enableCollision_ = enable;
    MarkChanged();
}

void Joint::ResetRestPose() {
    restKnown_ = false;
    MarkChanged();
}

Vec3 Joint::WorldAnchor() const {
    // The body knows the simulated pose, which can differ from an interpolated Transform; the
    // Transform serves only when there is no Rigidbody.
    if (auto* rb = GetEntity()->GetComponent<Rigidbody>())
        return rb->WorldPointOf(anchor_);
    return GetTransform().TransformPoint(anchor_);
}

// Joint frames carry the joint axis on x; each kind maps that onto the axis
// its constraint turns about.

void HingeJoint::Reflect(reflect::Registrar<HingeJoint>& r) {
    r.Field("useLimits", &HingeJoint::useLimits_);
    r.Field("minAngle", &HingeJoint::minAngle_);
    r.Field("maxAngle", &HingeJoint::maxAngle_);
}

void HingeJoint::SetLimits(bool use, float minDegrees, float maxDegrees) {
    useLimits_ = use;
    // Accepts the angles in either order: 30 and -10 are stored as -10..30.
    minAngle_ = std::min(minDegrees, maxDegrees);
    maxAngle_ = std::max(minDegrees, maxDegrees);
    MarkChanged();
}

namespace {
// The hinge constraint turns about its frames' z axis: x -> z, y -> x, z -> y.
btTransform XToZ(const btTransform& frame) {
    // The arguments are rows, but the columns are the new axes: x is the old y, y the old z, z the
    // old x. This cyclic shift has determinant +1, so the frame stays right-handed; exchanging
    // just two axes would mirror it.
    btMatrix3x3 swap(0, 0, 1, 1, 0, 0, 0, 1, 0);
    return btTransform(frame.getBasis() * swap, frame.getOrigin());
}
}  // namespace

btTypedConstraint* HingeJoint::MakeConstraint(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                              const btTransform& frameB) const {
    // The reference-frame flag decides the sign of the measured angle. Both the limits and Angle
    // depend on it, so changing it would mirror them.
    auto* hinge = new btHingeConstraint(a, b, XToZ(frameA), XToZ(frameB), /*useReferenceFrameA=*/true);
    // Without a setLimit call the hinge turns freely.
    if (useLimits_) {
        hinge->setLimit(minAngle_ * math::Deg2Rad, maxAngle_ * math::Deg2Rad, /*softness=*/0.9f,
                        /*biasFactor=*/0.3f, /*relaxationFactor=*/1.0f);
    }
    return hinge;
}

float HingeJoint::Angle() const {
    const PhysicsWorld* world = PhysicsWorld::Of(*GetEntity());
    // The downcast relies on a HingeJoint's constraint coming from MakeConstraint above. No world
    // or no constraint yields 0.
    auto* hinge = world ? static_cast<btHingeConstraint*>(world->ConstraintOf(*this)) : nullptr;
    return hinge ? hinge->getHingeAngle() * math::Rad2Deg : 0.f;
}

void ConeTwistJoint::Reflect(reflect::Registrar<ConeTwistJoint>& r) {
    r.Field("swingAxis", &ConeTwistJoint::swingAxis_);
    r.Field("lowTwistLimit", &ConeTwistJoint::lowTwistLimit_);
    r.Field("highTwistLimit", &ConeTwistJoint::highTwistLimit_);
    r.Field("swing1Limit", &ConeTwistJoint::swing1Limit_);
    r.Field("swing2Limit", &ConeTwistJoint::swing2Limit_);
}

void ConeTwistJoint::SetSwingAxis(const Vec3& axis) {
    swingAxis_ = axis;
    // SecondaryAxis returns this axis, so it shapes the frames themselves; rebuilding the
    // constraint on the old rest frames would not be enough.
    ResetRestPose();
}

void ConeTwistJoint::SetLimits(float lowTwist, float highTwist, float swing1, float swing2) {
    // Only the order is fixed here. Range clamping waits for MakeConstraint, so the getters return
    // values as they were set.
    lowTwistLimit_ = std::min(lowTwist, highTwist);
    highTwistLimit_ = std::max(lowTwist, highTwist);
    swing1Limit_ = swing1;
    swing2Limit_ = swing2;
    MarkChanged();
}

btTypedConstraint* ConeTwistJoint::MakeConstraint(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                                  const btTransform& frameB) const {
    // Three angular limits about the frame axes: x the twist, y the swing
    // axis (swing 1), z across both (swing 2). The twist is the middle
    // rotation of the angle decomposition, the one that must stay within
    // ±90°, because twists are the small ones; swings may reach 170°.
    auto* joint = new btGeneric6DofSpring2Constraint(a, b, frameA, frameB, RO_YXZ);
    // Equal lower and upper limits lock an axis, so all three translations are held and the
    // anchors stay together.
    joint->setLinearLowerLimit(btVector3(0, 0, 0));
    joint->setLinearUpperLimit(btVector3(0, 0, 0));
    // One number serves both directions: 40 becomes about ±0.698 radians, 200 is cut to 170, and a
    // negative value becomes 0, which locks that swing.
    const auto swing = [](float degrees) { return std::clamp(degrees, 0.f, 170.f) * math::Deg2Rad; };
    // The range is made to contain 0, the rest pose, and to stop short of ±90°: limits of 10..30
    // become 0..30.
    const float low = std::clamp(lowTwistLimit_, -85.f, 0.f) * math::Deg2Rad;
    const float high = std::clamp(highTwistLimit_, 0.f, 85.f) * math::Deg2Rad;
    joint->setAngularLowerLimit(btVector3(low, -swing(swing1Limit_), -swing(swing2Limit_)));
    joint->setAngularUpperLimit(btVector3(high, swing(swing1Limit_), swing(swing2Limit_)));
    // Bullet numbers the linear axes 0 to 2 and the angular ones 3 to 5.
    for (int axis = 3; axis < 6; ++axis) {
        // Limits that give a little and absorb the blow, so a limb resting
        // against one does not bounce.
        joint->setParam(BT_CONSTRAINT_STOP_ERP, 0.4f, axis);
        // No extra softness here; the give comes from the ERP above, which corrects about 40% of
        // the error per step.
        joint->setParam(BT_CONSTRAINT_STOP_CFM, 0.0f, axis);
        joint->setBounce(axis, 0.f);
    }
    return joint;
}

void FixedJoint::Reflect(reflect::Registrar<FixedJoint>&) {}

btTypedConstraint* FixedJoint::MakeConstraint(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                              const btTransform& frameB) const {
    // Locks every relative motion, so the frames need no remapping to a turning axis.
    return new btFixedConstraint(a, b, frameA, frameB);
}

}  // namespace engine
