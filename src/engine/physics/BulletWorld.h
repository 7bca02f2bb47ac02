#pragma once
// Private to the physics module: the simulation objects behind a
// PhysicsWorld, and conversions between our math and the simulation's.
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/core/Math.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

inline btVector3 ToBt(const Vec3& v) {
    return {v.x, v.y, v.z};
}
inline btQuaternion ToBt(const Quat& q) {
    return {q.x, q.y, q.z, q.w};
}
inline btTransform ToBt(const Vec3& p, const Quat& q) {
    return btTransform(ToBt(q), ToBt(p));
}
inline Vec3 FromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline Quat FromBt(const btQuaternion& q) {
    return Quat(q.w(), q.x(), q.y(), q.z());
}

// What a collision object's user index says it is.
enum class ObjectKind : int { Body = 1, Standalone = 2 };

// One Rigidbody in the simulation. Body frame = the centre of mass with the
// principal axes of inertia; `centerOfMass` is that frame in the entity's
// unscaled local space, so entity pose = body pose * centerOfMass⁻¹.
struct PhysicsBody {
    Rigidbody* owner = nullptr;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btEmptyShape> empty;
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<Collider*> parts;  // compound child i is parts[i]
    btTransform centerOfMass = btTransform::getIdentity();
    btVector3 inertia{1, 1, 1};  // principal, for the owner's mass
    Vec3 scale{1, 1, 1};         // the entity's lossy scale at build time
    bool shapeDirty = true;
    int generation = 0;  // bumps whenever the body frame may have moved
    int depth = 0;       // transform depth: parents write before children

    // Poses of the entity's origin for interpolation: before and after the
    // latest fixed step.
    Vec3 previousPosition{0, 0, 0}, currentPosition{0, 0, 0};
    Quat previousRotation{1, 0, 0, 0}, currentRotation{1, 0, 0, 0};
    // What physics last wrote into the Transform (read back), to tell our
    // own writes from someone else's.
    Vec3 writtenPosition{0, 0, 0};
    Quat writtenRotation{1, 0, 0, 0};

    // Kinematic motion over the running step.
    btTransform kinematicFrom = btTransform::getIdentity();
    btTransform kinematicTo = btTransform::getIdentity();
    bool hasMovePosition = false, hasMoveRotation = false;
    Vec3 movePosition{0, 0, 0};
    Quat moveRotation{1, 0, 0, 0};

    btTransform EntityPose() const { return body->getWorldTransform() * centerOfMass.inverse(); }
    void SetEntityPose(const btTransform& entity) {
        const btTransform t = entity * centerOfMass;
        body->setWorldTransform(t);
        body->setInterpolationWorldTransform(t);
    }
};

// A static or trigger collider: an object of its own.
struct StandaloneCollider {
    Collider* owner = nullptr;
    std::unique_ptr<btCollisionObject> object;
    std::unique_ptr<btCollisionShape> shape;
    Vec3 position{0, 0, 0};
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1, 1, 1};
};

struct PhysicsWorld::Impl {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};

    std::vector<std::unique_ptr<PhysicsBody>> bodies;  // in Rigidbody order
    std::vector<std::unique_ptr<StandaloneCollider>> standalone;
    struct BuiltJoint {
        Joint* owner = nullptr;
        std::unique_ptr<btTypedConstraint> constraint;
    };
    std::vector<BuiltJoint> joints;
};

}  // namespace engine
