#pragma once
// Rigid-body helpers: keep the speed and turn the direction, a jump that
// ignores mass, axis freezing, and rotation moves that go through the
// physics (the body turns within its next step and what is fastened to it
// feels the motion).
#include "engine/core/Math.h"

namespace engine {
class Rigidbody;
}

namespace utils {

// What the angles of a Rotate are relative to: the world's axes, or the
// body's own (turned into world directions first).
enum class Space { World, Self };

class RigidbodyExtensionMethods {
  public:
    // Velocity becomes direction * |old velocity|; `direction` is used as
    // given, not normalised.
    static void ChangeDirection(engine::Rigidbody& rigidbody, const engine::Vec3& direction);
    // Adds the body transform's up axis * jumpForce to the velocity, now.
    static void Jump(engine::Rigidbody& rigidbody, float jumpForce);

    // Replace the body's constraints.
    static void FreezePosition(engine::Rigidbody& rigidbody);
    static void FreezeRotation(engine::Rigidbody& rigidbody);
    static void FreezeAll(engine::Rigidbody& rigidbody);

    // Moves the rotation to rotation * Euler(angles) (degrees).
    static void Rotate(engine::Rigidbody& rigidbody, float xAngle, float yAngle, float zAngle,
                       Space relativeTo = Space::Self);
    static void Rotate(engine::Rigidbody& rigidbody, const engine::Vec3& eulerAngles,
                       Space relativeTo = Space::Self);
    // Moves the rotation to rotation * AngleAxis(angle, axis) (degrees).
    static void Rotate(engine::Rigidbody& rigidbody, const engine::Vec3& axis, float angle,
                       Space relativeTo = Space::Self);
};

}  // namespace utils
