#pragma once
// Base of the joints. A joint sits on an entity with a Rigidbody and ties
// that body to its connectedBody (or to its place in the world when there
// is none). The anchor (in the entity's local space, scale included) and the
// axis (local direction) fix the joint's frame; the connected side's frame
// is taken from where the two bodies stand when the joint is first built,
// so that pose is the joint's rest pose and limits are angles away from it.
//
// A joint is built once both bodies are in the world and rebuilt (keeping
// its rest pose) when either body's shape changes. A joint on an entity
// without a Rigidbody does nothing and says so once.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/reflect/Reflect.h"

class btTypedConstraint;
class btRigidBody;
class btTransform;

namespace engine {

class PhysicsWorld;
class Rigidbody;

class Joint : public Behaviour {
  public:
    ~Joint() override;
    bool IsBuiltIn() const override { return true; }

    Rigidbody* ConnectedBody() const { return connectedBody_.Get(); }
    void SetConnectedBody(Rigidbody* body);
    Vec3 Anchor() const { return anchor_; }
    void SetAnchor(const Vec3& anchor);
    Vec3 Axis() const { return axis_; }
    void SetAxis(const Vec3& axis);
    bool EnableCollision() const { return enableCollision_; }
    void SetEnableCollision(bool enable);

    // The anchor in world space at the body's simulated pose.
    Vec3 WorldAnchor() const;
    bool IsBuilt() const { return built_; }

    // Rebuilds with new rest frames taken from where the bodies stand now.
    void ResetRestPose();

    // Makes the constraint between a and b, whose frames (x axis: the joint
    // axis) are given in each body's own frame. a is the connected body or
    // the world's fixed body.
    virtual btTypedConstraint* MakeConstraint(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                              const btTransform& frameB) const = 0;
    // The second frame axis for joints that tell swing directions apart.
    virtual Vec3 SecondaryAxis() const { return {0, 1, 0}; }

    static void Reflect(reflect::Registrar<Joint>& r);

  protected:
    void OnEnable() override;
    void OnDisable() override;
    // Call after changing a limit: the constraint is rebuilt.
    void MarkChanged();

  private:
    friend class PhysicsWorld;
    void Leave();

    Ref<Rigidbody> connectedBody_;
    Vec3 anchor_{0, 0, 0};
    Vec3 axis_{1, 0, 0};
    bool enableCollision_ = false;

    PhysicsWorld* world_ = nullptr;
    bool built_ = false;
    bool changed_ = true;
    bool restKnown_ = false;
    bool warned_ = false;
    // Rest frames in each entity's own unscaled space (origin, rotation);
    // the connected side is in world space when there is no connected body.
    Vec3 restOriginA_{}, restOriginB_{};
    Quat restRotationA_{1, 0, 0, 0}, restRotationB_{1, 0, 0, 0};
    int builtGenerationA_ = -1, builtGenerationB_ = -1;
    const Rigidbody* builtConnected_ = nullptr;
};

// One rotation axis (the joint axis) with optional limits in degrees; the
// angle is the rotation of this body relative to the connected one about
// the axis, 0 at the rest pose.
class HingeJoint final : public Joint {
  public:
    bool UseLimits() const { return useLimits_; }
    float MinAngle() const { return minAngle_; }
    float MaxAngle() const { return maxAngle_; }
    void SetLimits(bool use, float minDegrees, float maxDegrees);
    // The current angle in degrees (0 when not built).
    float Angle() const;

    btTypedConstraint* MakeConstraint(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                      const btTransform& frameB) const override;
    static void Reflect(reflect::Registrar<HingeJoint>& r);

  private:
    bool useLimits_ = false;
    float minAngle_ = -45.f;
    float maxAngle_ = 45.f;
};

// A ball joint for shoulders, hips and necks: twist about the joint axis
// within lowTwistLimit..highTwistLimit degrees, swing of the axis within
// swing1Limit degrees about swingAxis and swing2Limit about the axis across
// both.
class ConeTwistJoint final : public Joint {
  public:
    Vec3 SwingAxis() const { return swingAxis_; }
    void SetSwingAxis(const Vec3& axis);
    float LowTwistLimit() const { return lowTwistLimit_; }
    float HighTwistLimit() const { return highTwistLimit_; }
    float Swing1Limit() const { return swing1Limit_; }
    float Swing2Limit() const { return swing2Limit_; }
    void SetLimits(float lowTwist, float highTwist, float swing1, float swing2);

    Vec3 SecondaryAxis() const override { return swingAxis_; }
    btTypedConstraint* MakeConstraint(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                      const btTransform& frameB) const override;
    static void Reflect(reflect::Registrar<ConeTwistJoint>& r);

  private:
    Vec3 swingAxis_{0, 1, 0};
    float lowTwistLimit_ = -20.f;
    float highTwistLimit_ = 20.f;
    float swing1Limit_ = 40.f;
    float swing2Limit_ = 40.f;
};

// Holds the two bodies in their rest pose relative to each other (or the
// body in its place in the world).
class FixedJoint final : public Joint {
  public:
    btTypedConstraint* MakeConstraint(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                      const btTransform& frameB) const override;
    static void Reflect(reflect::Registrar<FixedJoint>& r);
};

}  // namespace engine
