#pragma once
// A body the physics world moves (dynamic) or that follows its Transform
// (kinematic). Its shape is made of the enabled colliders on its entity and
// on entities below it that have no body of their own; its mass is spread
// over them by volume, so the centre of mass sits where the colliders are,
// not at the entity's origin.
//
// Poses. The Transform shows the body interpolated between its last two
// fixed steps (see PhysicsWorld.h); SimulatedPosition/SimulatedRotation
// give the body's state in the simulation itself: after a step, or inside a
// substep hook, the state of that substep. Both are the pose of the
// entity's origin, not of the centre of mass.
//
// Switching isKinematic or the constraints at any time keeps the pose: a
// body made kinematic stops where it is and then follows its Transform; a
// body made dynamic again starts from rest at its kinematic pose under
// gravity. Freezing an axis also zeroes the velocity along it.
//
// Velocities are world-space; angular ones in radians per second.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/reflect/Reflect.h"

namespace engine {

class PhysicsWorld;
struct PhysicsBody;

enum class RigidbodyConstraints : int {
    None = 0,
    FreezePositionX = 1 << 0,
    FreezePositionY = 1 << 1,
    FreezePositionZ = 1 << 2,
    FreezeRotationX = 1 << 3,
    FreezeRotationY = 1 << 4,
    FreezeRotationZ = 1 << 5,
    FreezePosition = (1 << 0) | (1 << 1) | (1 << 2),
    FreezeRotation = (1 << 3) | (1 << 4) | (1 << 5),
    FreezeAll = 0x3f,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr bool HasAny(RigidbodyConstraints set, RigidbodyConstraints flags) {
    return (static_cast<int>(set) & static_cast<int>(flags)) != 0;
}

// How AddForce reads its vector: a force (N, over the whole fixed step), an
// acceleration (m/s², mass ignored), an impulse (N·s, now) or a velocity
// change (m/s, now, mass ignored).
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

class Rigidbody final : public Behaviour {
  public:
    Rigidbody();
    ~Rigidbody() override;
    bool IsBuiltIn() const override { return true; }

    float Mass() const { return mass_; }
    void SetMass(float mass);  // clamped to at least 1e-4
    float Drag() const { return drag_; }
    void SetDrag(float drag);
    float AngularDrag() const { return angularDrag_; }
    void SetAngularDrag(float drag);
    bool UseGravity() const { return useGravity_; }
    void SetUseGravity(bool use);
    bool IsKinematic() const { return isKinematic_; }
    void SetIsKinematic(bool kinematic);
    RigidbodyConstraints Constraints() const { return constraints_; }
    void SetConstraints(RigidbodyConstraints constraints);
    // Kept for content and game code. The simulation pushes bodies out of
    // overlaps with a position correction of its own (split impulses) that
    // never enters their velocity, so it needs no cap from this value.
    float MaxDepenetrationVelocity() const { return maxDepenetrationVelocity_; }
    void SetMaxDepenetrationVelocity(float speed);

    Vec3 Velocity() const;
    void SetVelocity(const Vec3& velocity);
    Vec3 AngularVelocity() const;
    void SetAngularVelocity(const Vec3& radiansPerSecond);

    // The simulated pose of the entity's origin (see the top of this file);
    // the Transform's pose while the body is in no world.
    Vec3 SimulatedPosition() const;
    Quat SimulatedRotation() const;
    // A point given in the entity's local space (scale included), in world
    // space at the simulated pose.
    Vec3 WorldPointOf(const Vec3& localPoint) const;
    Vec3 WorldCenterOfMass() const;
    // The world velocity of the body's material at a world point.
    Vec3 VelocityAtPoint(const Vec3& worldPoint) const;
    // How the body's material at a world point answers an impulse there:
    // the velocity change per unit of impulse, K, with dv = K * J (linear
    // and rotational parts, frozen axes included). Zero for a kinematic body
    // or one in no world. Valid until the body next moves or changes mass.
    glm::mat3 PointInverseMass(const Vec3& worldPoint) const;
    // Nothing can move the body but its owner: kinematic, every axis frozen,
    // or held by fixed joints to such a body or the world (see
    // PhysicsWorld::IsHeldStill). False while it is in no world.
    bool IsHeldStill() const;
    // The point of the body at `localPoint` (local space, scale included)
    // cannot move but with its owner: the body is held still, or a joint
    // anchored there holds it to a still body (see
    // PhysicsWorld::IsPointHeldStill). False while it is in no world.
    bool IsPointHeldStill(const Vec3& localPoint) const;
    // Changes the velocities at once, as a blow at `worldPoint` would; wakes
    // the body. Nothing for a kinematic body. Usable inside substep hooks.
    void ApplyImpulseAtPoint(const Vec3& impulse, const Vec3& worldPoint);

    void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const Vec3& force, const Vec3& worldPosition, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);

    // A kinematic body reaches the pose by the end of the next fixed step,
    // moving smoothly through the substeps (what it pushes and what is
    // fastened to it feel the motion); a dynamic one is moved there.
    void MovePosition(const Vec3& position);
    void MoveRotation(const Quat& rotation);

    void Sleep();
    void WakeUp();
    bool IsSleeping() const;

    // The world the body is in, or null while it is disabled.
    PhysicsWorld* World() const { return world_; }
    PhysicsBody* Body() const { return body_; }

    static void Reflect(reflect::Registrar<Rigidbody>& r);

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class PhysicsWorld;
    friend struct PhysicsBody;
    void Leave();

    float mass_ = 1.f;
    float drag_ = 0.f;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
    float maxDepenetrationVelocity_ = 1e10f;

    PhysicsWorld* world_ = nullptr;
    PhysicsBody* body_ = nullptr;  // owned by the world
};

template <>
struct reflect::Codec<RigidbodyConstraints> {
    static constexpr FieldKind kind = FieldKind::Custom;
    // "FreezeAll", ["FreezePositionX", "FreezeRotation"], [] or an integer of flag bits.
    static bool Read(const JsonValue& j, RigidbodyConstraints& v, LoadContext& ctx);
    static Json Write(const RigidbodyConstraints& v, SaveContext& ctx);
};

}  // namespace engine
