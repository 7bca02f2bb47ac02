#pragma once
// Position, rotation and scale relative to the parent.
//
// World values (matrix, position, rotation, lossy scale, and the inverse
// matrix) are cached. A change of the local pose, or of the parent, marks
// the transform and all its descendants stale; a read of a stale transform
// recomputes it from its parent's (refreshed first) exactly as the plain
// walk up the chain would, so cached values are bit-identical to it.
// Invariant: a stale transform's descendants are all stale, so marking
// stops at the first one already stale and a burst of writes costs one
// walk. Reads are const and may refresh the cache; main thread only.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Transform final : public Component {
  public:
    bool IsBuiltIn() const override { return true; }

    Transform* Parent() const { return parent_; }
    // Keeps the world pose by default, as a designer dragging in the editor expects.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    const std::vector<Transform*>& Children() const { return children_; }
    int ChildCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    Transform* Root();
    bool IsChildOf(const Transform* other) const;  // true for itself too
    // Direct or nested child by name; "a/b/c" walks a path.
    Transform* Find(const std::string& path) const;

    Vec3 LocalPosition() const { return localPosition_; }
    void SetLocalPosition(const Vec3& p) {
        localPosition_ = p;
        Invalidate();
    }
    Quat LocalRotation() const { return localRotation_; }
    void SetLocalRotation(const Quat& q) {
        localRotation_ = glm::normalize(q);
        Invalidate();
    }
    Vec3 LocalScale() const { return localScale_; }
    void SetLocalScale(const Vec3& s) {
        localScale_ = s;
        Invalidate();
    }
    Vec3 LocalEulerAngles() const { return math::ToEuler(localRotation_); }
    void SetLocalEulerAngles(const Vec3& e) {
        localRotation_ = math::Euler(e);
        Invalidate();
    }

    Vec3 Position() const;
    void SetPosition(const Vec3& world);
    Quat Rotation() const;
    void SetRotation(const Quat& world);
    Vec3 EulerAngles() const { return math::ToEuler(Rotation()); }
    void SetEulerAngles(const Vec3& e) { SetRotation(math::Euler(e)); }
    Vec3 LossyScale() const;

    Vec3 Forward() const { return Rotation() * math::Forward; }
    Vec3 Up() const { return Rotation() * math::Up; }
    Vec3 Right() const { return Rotation() * math::Right; }
    void SetForward(const Vec3& f) { SetRotation(math::LookRotation(f, math::Up)); }

    Mat4 LocalToWorldMatrix() const;
    Mat4 WorldToLocalMatrix() const;
    Vec3 TransformPoint(const Vec3& local) const;
    Vec3 InverseTransformPoint(const Vec3& world) const;
    Vec3 TransformDirection(const Vec3& local) const { return Rotation() * local; }
    Vec3 InverseTransformDirection(const Vec3& world) const { return glm::inverse(Rotation()) * world; }

    void Translate(const Vec3& delta, bool worldSpace = false);
    void Rotate(const Vec3& eulerDegrees, bool worldSpace = false);
    void RotateAround(const Vec3& point, const Vec3& axis, float degrees);
    void LookAt(const Vec3& worldTarget, const Vec3& worldUp = math::Up);
    void LookAt(const Transform& target, const Vec3& worldUp = math::Up) {
        LookAt(target.Position(), worldUp);
    }

  private:
    friend class Entity;
    friend class Scene;
    friend class Runtime;
    void DetachFromParent();
    // Marks this transform and its descendants stale.
    void Invalidate();
    // The cached world values, refreshed when stale.
    const Transform& World() const;

    Vec3 localPosition_{0, 0, 0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1, 1, 1};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;

    mutable bool worldStale_ = true;
    mutable bool inverseStale_ = true;  // also true whenever worldStale_
    mutable Mat4 localToWorld_{1.f};
    mutable Mat4 worldToLocal_{1.f};
    mutable Vec3 worldPosition_{0, 0, 0};
    mutable Quat worldRotation_{1, 0, 0, 0};
    mutable Vec3 lossyScale_{1, 1, 1};
};

}  // namespace engine
