/*
 * Stateless shortcuts for a body's velocity, constraints and rotation. The rotation helpers build
 * a turn from their angles, multiply it onto the body's simulated rotation and pass the result to
 * MoveRotation, without writing to the transform.
 */
#include "utils/RigidbodyExtensionMethods.h"

#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"

namespace utils {

using engine::Rigidbody;
using engine::RigidbodyConstraints;
using engine::Vec3;

void RigidbodyExtensionMethods::ChangeDirection(Rigidbody& rigidbody, const Vec3& direction) {
    // Velocity (3, 0, 4) has speed 5, so direction (0, 1, 0) gives (0, 5, 0). A direction of
    // length 2 would double the speed, and a body at rest stays at rest.
    rigidbody.SetVelocity(direction * glm::length(rigidbody.Velocity()));
}

void RigidbodyExtensionMethods::Jump(Rigidbody& rigidbody, float jumpForce) {
    // Up is the body's own axis, so a tilted body jumps at a tilt.
    rigidbody.AddForce(rigidbody.GetTransform().Up() * jumpForce, engine::ForceMode::VelocityChange);
}

void RigidbodyExtensionMethods::FreezePosition(Rigidbody& rigidbody) {
    // Constraints are replaced, not added: calling this after FreezeRotation frees the rotation
    // again. FreezeAll is the way to hold both.
    rigidbody.SetConstraints(RigidbodyConstraints::FreezePosition);
}

void RigidbodyExtensionMethods::FreezeRotation(Rigidbody& rigidbody) {
    rigidbody.SetConstraints(RigidbodyConstraints::FreezeRotation);
}

void RigidbodyExtensionMethods::FreezeAll(Rigidbody& rigidbody) {
    rigidbody.SetConstraints(RigidbodyConstraints::FreezeAll);
}

void RigidbodyExtensionMethods::Rotate(Rigidbody& rigidbody, float xAngle, float yAngle, float zAngle,
                                       Space relativeTo) {
    Rotate(rigidbody, Vec3(xAngle, yAngle, zAngle), relativeTo);
}

void RigidbodyExtensionMethods::Rotate(Rigidbody& rigidbody, const Vec3& eulerAngles, Space relativeTo) {
    const Vec3 angles =
        relativeTo == Space::Self ? rigidbody.GetTransform().TransformDirection(eulerAngles) : eulerAngles;
    rigidbody.MoveRotation(rigidbody.SimulatedRotation() * engine::math::Euler(angles));
}

// A number as third argument selects this overload, because a scoped enum such as Space takes no
// implicit conversion from one.
void RigidbodyExtensionMethods::Rotate(Rigidbody& rigidbody, const Vec3& axis, float angle,
                                       Space relativeTo) {
    const Vec3 worldAxis =
        relativeTo == Space::Self ? rigidbody.GetTransform().TransformDirection(axis) : axis;
    rigidbody.MoveRotation(rigidbody.SimulatedRotation() * engine::math::AngleAxis(angle, worldAxis));
}

}  // namespace utils
