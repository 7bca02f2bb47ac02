/*
 * Gives an entity a simulated rigid body: the settings are kept in the component, while the motion
 * lives in the Bullet body that the world owns. Enabling registers the component with the scene's
 * PhysicsWorld; disabling or destroying it takes it out. While body_ is null, setting changes are
 * just stored, pose queries answer from the Transform, and velocity, force and impulse calls do
 * nothing. Once it is set, settings are pushed through the world and motion calls go straight to
 * Bullet. The constraint codec turns names or flag bits into the flag set and back.
 */
#include "engine/physics/Rigidbody.h"

#include <algorithm>

#include "engine/core/Entity.h"
#include "engine/core/Scene.h"
#include "engine/physics/BulletWorld.h"

namespace engine {

LIMBER_REFLECT_CLASS(Rigidbody, engine::Behaviour);

void Rigidbody::Reflect(reflect::Registrar<Rigidbody>& r) {
    r.Field("mass", &Rigidbody::mass_);
    r.Field("drag", &Rigidbody::drag_);
    r.Field("angularDrag", &Rigidbody::angularDrag_);
    r.Field("useGravity", &Rigidbody::useGravity_);
    r.Field("isKinematic", &Rigidbody::isKinematic_);
    r.Field("constraints", &Rigidbody::constraints_);
    r.Field("maxDepenetrationVelocity", &Rigidbody::maxDepenetrationVelocity_);
}

namespace {

struct ConstraintName {
    const char* name;
    RigidbodyConstraints flags;
};
// Order matters: Write walks this table from the end, so groups must stay after the single axes
// they contain, and FreezeAll last.
constexpr ConstraintName kConstraintNames[] = {
    {"None", RigidbodyConstraints::None},
    {"FreezePositionX", RigidbodyConstraints::FreezePositionX},
    {"FreezePositionY", RigidbodyConstraints::FreezePositionY},
    {"FreezePositionZ", RigidbodyConstraints::FreezePositionZ},
    {"FreezeRotationX", RigidbodyConstraints::FreezeRotationX},
    {"FreezeRotationY", RigidbodyConstraints::FreezeRotationY},
    {"FreezeRotationZ", RigidbodyConstraints::FreezeRotationZ},
    {"FreezePosition", RigidbodyConstraints::FreezePosition},
    {"FreezeRotation", RigidbodyConstraints::FreezeRotation},
    {"FreezeAll", RigidbodyConstraints::FreezeAll},
};

// ORs the flags into bits instead of assigning them, so an array can gather several names. When
// the value is no string or no known name, bits stays as it was.
bool ConstraintByName(const reflect::JsonValue& j, int& bits) {
    if (!j.is_string())
        return false;
    for (const ConstraintName& c : kConstraintNames) {
        if (j.get<std::string>() == c.name) {
            bits |= static_cast<int>(c.flags);
            return true;
        }
    }
    return false;
}

std::string ConstraintNameList() {
    std::string out;
    for (const ConstraintName& c : kConstraintNames)
        out += std::string(out.empty() ? "" : ", ") + c.name;
    return out;
}

}  // namespace

// v is written only on success. An empty array gives None, and ["FreezePositionX",
// "FreezeRotation"] gives 1 | 56 = 57.
bool reflect::Codec<RigidbodyConstraints>::Read(const JsonValue& j, RigidbodyConstraints& v,
                                                LoadContext& ctx) {
    const std::string expected = "a constraint name or an array of them (" + ConstraintNameList() + ")";
    int bits = 0;
    if (j.is_number_integer()) {
        bits = j.get<int>();
        if (bits < 0 || bits > static_cast<int>(RigidbodyConstraints::FreezeAll))
            return ctx.Fail(expected + ", or flag bits 0..63");
    } else if (j.is_array()) {
        for (size_t i = 0; i < j.size(); ++i) {
            PathScope scope(ctx, "[" + std::to_string(i) + "]");
            if (!ConstraintByName(j[i], bits))
                return ctx.Fail(expected);
        }
    } else if (!ConstraintByName(j, bits)) {
        return ctx.Fail(expected);
    }
    v = static_cast<RigidbodyConstraints>(bits);
    return true;
}

reflect::Json reflect::Codec<RigidbodyConstraints>::Write(const RigidbodyConstraints& v, SaveContext&) {
    // The fewest names: the groups first, then single axes.
    int bits = static_cast<int>(v);
    Json out = Json::array();
    // For 57, FreezeAll (63) does not fit whole, FreezeRotation (56) does and leaves 1, and
    // FreezePositionX takes that, giving ["FreezeRotation", "FreezePositionX"].
    for (auto it = std::rbegin(kConstraintNames); it != std::rend(kConstraintNames); ++it) {
        const int flags = static_cast<int>(it->flags);
        // None has no bits and would match whatever the value is, so it is skipped.
        if (flags != 0 && (bits & flags) == flags) {
            out.push_back(it->name);
            // Clearing what the group covered keeps its single axes from being listed again.
            bits &= ~flags;
        }
    }
    // A lone name is written as a plain string. No flags give an empty array, which Read turns
    // back into None.
    return out.size() == 1 ? out[0] : out;
}

Rigidbody::Rigidbody() = default;

// The world keeps raw pointers to its bodies, so the component must be out of it before its memory
// goes.
Rigidbody::~Rigidbody() {
    Leave();
}

void Rigidbody::OnEnable() {
    if (world_ || !GetEntity()->GetScene())
        return;
    // Loading fills mass_ directly, past SetMass, so its lower limit is applied again here. Bullet
    // takes a mass of zero to mean a static body.
    mass_ = std::max(mass_, 1e-4f);
    PhysicsWorld::For(*GetEntity()->GetScene()).AddBody(this);
}

void Rigidbody::OnDisable() {
    Leave();
}

void Rigidbody::Leave() {
    if (world_)
        world_->RemoveBody(this);
}

void Rigidbody::SetMass(float mass) {
    mass_ = std::max(mass, 1e-4f);
    if (body_) {
        // The shape's mass split and inertia scale with the mass.
        body_->shapeDirty = true;
        world_->MarkDirty();
        // Building now instead of at the next step keeps Bullet's mass in line with mass_, which
        // AddForce multiplies by in its mass-free modes.
        world_->Refresh();
    }
}

// Unlike the mass, drag does not touch the shape or inertia, so pushing the settings is enough.
void Rigidbody::SetDrag(float drag) {
    drag_ = std::max(drag, 0.f);
    if (body_)
        world_->ApplyBodySettings(*body_);
}

void Rigidbody::SetAngularDrag(float drag) {
    angularDrag_ = std::max(drag, 0.f);
    if (body_)
        world_->ApplyBodySettings(*body_);
}

void Rigidbody::SetUseGravity(bool use) {
    useGravity_ = use;
    if (body_)
        world_->ApplyBodySettings(*body_);
}

void Rigidbody::SetIsKinematic(bool kinematic) {
    // Setting the same value again must not overwrite the Transform or the interpolation history
    // below.
    if (kinematic == isKinematic_)
        return;
    isKinematic_ = kinematic;
    if (!body_)
        return;
    if (kinematic) {
        // It stops where the simulation has it; from the next step on it
        // follows its Transform, which shows that pose.
        const btTransform pose = body_->EntityPose();
        Transform& t = GetTransform();
        t.SetPosition(FromBt(pose.getOrigin()));
        t.SetRotation(FromBt(pose.getRotation()));
        // With both interpolation poses equal, any fraction between them gives this pose, so the
        // body does not appear to slide after the switch.
        body_->previousPosition = body_->currentPosition = FromBt(pose.getOrigin());
        body_->previousRotation = body_->currentRotation = FromBt(pose.getRotation());
    }
    world_->ApplyBodySettings(*body_);
}

void Rigidbody::SetConstraints(RigidbodyConstraints constraints) {
    constraints_ = constraints;
    if (body_)
        world_->ApplyBodySettings(*body_);
}

void Rigidbody::SetMaxDepenetrationVelocity(float speed) {
    maxDepenetrationVelocity_ = std::max(speed, 0.f);
}

Vec3 Rigidbody::Velocity() const {
    return body_ ? FromBt(body_->body->getLinearVelocity()) : Vec3(0);
}

void Rigidbody::SetVelocity(const Vec3& velocity) {
    if (!body_ || isKinematic_)
        return;
    // The linear factor removes velocity along frozen axes: with a factor of (1, 0, 1), a request
    // for (3, 2, 0) sets (3, 0, 0).
    body_->body->setLinearVelocity(ToBt(velocity) * body_->body->getLinearFactor());
    // Bullet's velocity setters do not wake a sleeping body, and without this it would stay put.
    body_->body->activate(true);
}

Vec3 Rigidbody::AngularVelocity() const {
    return body_ ? FromBt(body_->body->getAngularVelocity()) : Vec3(0);
}

void Rigidbody::SetAngularVelocity(const Vec3& radiansPerSecond) {
    if (!body_ || isKinematic_)
        return;
    body_->body->setAngularVelocity(ToBt(radiansPerSecond) * body_->body->getAngularFactor());
    body_->body->activate(true);
}

Vec3 Rigidbody::SimulatedPosition() const {
    if (!body_)
        return GetTransform().Position();
    return FromBt(body_->EntityPose().getOrigin());
}

Quat Rigidbody::SimulatedRotation() const {
    if (!body_)
        return GetTransform().Rotation();
    return glm::normalize(FromBt(body_->EntityPose().getRotation()));
}

// The simulation pose holds rotation and translation but no scale, so the scale is applied to the
// point first. With scale 2, no rotation and the origin at (0, 5, 0), local (1, 0, 0) becomes (2,
// 5, 0).
Vec3 Rigidbody::WorldPointOf(const Vec3& localPoint) const {
    if (!body_)
        return GetTransform().TransformPoint(localPoint);
    return FromBt(body_->EntityPose() * ToBt(localPoint * body_->scale));
}

// The fallback is the entity's origin, which may differ from the centre of mass the built body
// has.
Vec3 Rigidbody::WorldCenterOfMass() const {
    if (!body_)
        return GetTransform().Position();
    return FromBt(body_->body->getCenterOfMassPosition());
}

Vec3 Rigidbody::VelocityAtPoint(const Vec3& worldPoint) const {
    if (!body_)
        return Vec3(0);
    const btRigidBody& b = *body_->body;
    // Bullet wants the offset from the centre of mass in world axes, and returns v + w x r. With v
    // = (1, 0, 0), w = (0, 0, 2) and r = (0, 1, 0), that is (-1, 0, 0).
    return FromBt(b.getVelocityInLocalPoint(ToBt(worldPoint) - b.getCenterOfMassPosition()));
}

// For mass 2, an identity inverse inertia, no frozen axes and r = (0, 1, 0), the result is
// diag(1.5, 0.5, 1.5): an impulse of 2 along x changes the point's velocity by 3, of which 1 is
// translation and 2 is rotation.
glm::mat3 Rigidbody::PointInverseMass(const Vec3& worldPoint) const {
    if (!body_ || isKinematic_)
        return glm::mat3(0);
    const btRigidBody& b = *body_->body;
    // Bullet scales a linear impulse by the linear factor, and the angular
    // velocity change (after the world inverse inertia) by the angular one.
    const Vec3 linear = FromBt(b.getLinearFactor());
    const Vec3 angular = FromBt(b.getAngularFactor());
    const btMatrix3x3& inv = b.getInvInertiaTensorWorld();
    glm::mat3 inertia(0);
    // glm indexes by column first and Bullet by row first, hence the swapped indices. Scaling each
    // row by its angular factor puts the factor after the inverse inertia.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            inertia[col][row] = angular[row] * inv[row][col];
    const Vec3 r = worldPoint - FromBt(b.getCenterOfMassPosition());
    // [r]x, the cross-product matrix: cross(r, v) = cross * v.
    const glm::mat3 cross(0, r.z, -r.y, -r.z, 0, r.x, r.y, -r.x, 0);
    const float inverseMass = b.getInvMass();
    const glm::mat3 translation(linear.x * inverseMass, 0, 0, 0, linear.y * inverseMass, 0, 0, 0,
                                linear.z * inverseMass);
    // dv = lin * J / m + (D I^-1 (r x J)) x r = (lin / m - [r]x D I^-1 [r]x) J.
    return translation - cross * inertia * cross;
}

bool Rigidbody::IsHeldStill() const {
    return world_ && world_->IsHeldStill(*this);
}

bool Rigidbody::IsPointHeldStill(const Vec3& localPoint) const {
    return world_ && world_->IsPointHeldStill(*this, localPoint);
}

void Rigidbody::ApplyImpulseAtPoint(const Vec3& impulse, const Vec3& worldPoint) {
    if (!body_ || isKinematic_)
        return;
    btRigidBody& b = *body_->body;
    // Applying an impulse does not wake a Bullet body by itself.
    b.activate(true);
    b.applyImpulse(ToBt(impulse), ToBt(worldPoint) - b.getCenterOfMassPosition());
}

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
    if (!body_ || isKinematic_)
        return;
    btRigidBody& b = *body_->body;
    b.activate(true);
    const btVector3 f = ToBt(force);
    // Forces add up in Bullet and act during the step, while impulses change the velocity at once.
    // The mass-free modes multiply by mass_ to cancel Bullet's division: at mass 2, an
    // Acceleration of 3 becomes a force of 6.
    switch (mode) {
        case ForceMode::Force:
            b.applyCentralForce(f);
            break;
        case ForceMode::Acceleration:
            b.applyCentralForce(f * mass_);
            break;
        case ForceMode::Impulse:
            b.applyCentralImpulse(f);
            break;
        case ForceMode::VelocityChange:
            b.applyCentralImpulse(f * mass_);
            break;
    }
}

void Rigidbody::AddForceAtPosition(const Vec3& force, const Vec3& worldPosition, ForceMode mode) {
    if (!body_ || isKinematic_)
        return;
    btRigidBody& b = *body_->body;
    b.activate(true);
    const btVector3 rel = ToBt(worldPosition) - b.getCenterOfMassPosition();
    // Scaling by the mass gives the centre of mass the requested change. The turn caused by the
    // offset still depends on the inertia.
    const btVector3 f =
        ToBt(force) * (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange ? mass_ : 1.f);
    if (mode == ForceMode::Force || mode == ForceMode::Acceleration)
        b.applyForce(f, rel);
    else
        b.applyImpulse(f, rel);
}

void Rigidbody::AddTorque(const Vec3& torque, ForceMode mode) {
    if (!body_ || isKinematic_)
        return;
    btRigidBody& b = *body_->body;
    b.activate(true);
    btVector3 t = ToBt(torque);
    if (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange) {
        // Mass-free modes: the torque that gives this angular acceleration,
        // through the inertia about the body's principal axes.
        const btMatrix3x3& r = b.getWorldTransform().getBasis();
        // The transpose of a rotation is its inverse, so this goes into the body's axes,
        // multiplies by the inertia per axis and returns to world axes. Unrotated, with inertia
        // (2, 1, 1), a request for (3, 0, 0) becomes a torque of (6, 0, 0).
        t = r * ((r.transpose() * t) * b.getLocalInertia());
    }
    if (mode == ForceMode::Force || mode == ForceMode::Acceleration)
        b.applyTorque(t);
    else
        b.applyTorqueImpulse(t);
}

// With a body this only records a target, and a later call before the step replaces it. Position
// and rotation have separate flags, so either can be requested alone.
void Rigidbody::MovePosition(const Vec3& position) {
    if (!body_) {
        GetTransform().SetPosition(position);
        return;
    }
    body_->hasMovePosition = true;
    body_->movePosition = position;
}

void Rigidbody::MoveRotation(const Quat& rotation) {
    if (!body_) {
        GetTransform().SetRotation(rotation);
        return;
    }
    body_->hasMoveRotation = true;
    // The target has to be a unit quaternion to stand for a pure rotation.
    body_->moveRotation = glm::normalize(rotation);
}

void Rigidbody::Sleep() {
    if (!body_ || isKinematic_)
        return;
    btRigidBody& b = *body_->body;
    b.setLinearVelocity(btVector3(0, 0, 0));
    b.setAngularVelocity(btVector3(0, 0, 0));
    // The forced call sets the state even where Bullet's ordinary setter would refuse, as it does
    // for a body whose deactivation is disabled. The velocities are cleared first so that no old
    // motion resumes on waking.
    b.forceActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
    if (body_ && !isKinematic_)
        body_->body->activate(true);
}

bool Rigidbody::IsSleeping() const {
    return body_ && body_->body->getActivationState() == ISLAND_SLEEPING;
}

}  // namespace engine
