/*
 * Implements the transform hierarchy: local position, rotation and scale are the stored truth, and
 * world values are derived from them on demand. Changes to the local pose or the parent end in
 * Invalidate, and world reads go through World, which refreshes ancestors before the transform
 * itself. World setters convert through the parent and store only local values. Reparenting moves
 * a transform between its parent's child list and its scene's root list, then brings the entity's
 * active state up to date.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"

namespace engine {

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_)
        return;
    // IsChildOf is true for the transform itself too, so this also refuses self-parenting; either
    // cycle would make the walks up the parent chain endless.
    if (parent && parent->IsChildOf(this)) {
        Log::Error("Transform '{}': cannot become a child of its own descendant '{}'", GetEntity()->Name(),
                   parent->GetEntity()->Name());
        return;
    }
    // Read only when kept: on a transform just built the read would compute
    // a pose nobody asked for.
    const Vec3 worldPos = worldPositionStays ? Position() : Vec3(0.f);
    const Quat worldRot = worldPositionStays ? Rotation() : Quat(1, 0, 0, 0);
    const Vec3 worldScale = worldPositionStays ? LossyScale() : Vec3(1.f);
    Entity* self = GetEntity();
    // Read before detaching, because the new parent may switch the entity on or off in the
    // hierarchy.
    const bool wasActive = self->ActiveInHierarchy();

    DetachFromParent();
    Scene* oldScene = self->GetScene();
    Scene* newScene = parent ? parent->GetEntity()->GetScene() : oldScene;
    if (newScene != oldScene && oldScene && newScene)
        Scene::Transfer(self, *oldScene, *newScene);
    parent_ = parent;
    // A former root was not marked stale by the detach, and its cached world values don't include
    // the new parent.
    Invalidate();
    if (parent) {
        parent->children_.push_back(this);
    } else if (newScene) {
        newScene->AddRoot(self);
    }

    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        const Vec3 parentScale = parent ? parent->LossyScale() : Vec3(1.f);
        // Divides out the parent's scale per axis: world scale 6 under a parent scale of 2 gives
        // local 3. An axis where the parent is 0 takes the world value unchanged, avoiding a
        // division by zero.
        localScale_ = Vec3(parentScale.x != 0 ? worldScale.x / parentScale.x : worldScale.x,
                           parentScale.y != 0 ? worldScale.y / parentScale.y : worldScale.y,
                           parentScale.z != 0 ? worldScale.z / parentScale.z : worldScale.z);
        Invalidate();
    }
    self->RefreshActiveInHierarchy();
    const bool nowActive = self->ActiveInHierarchy();
    // The runtime hears only of a real change, after the hierarchy and pose are final.
    if (wasActive != nowActive)
        Runtime::Current().OnActiveInHierarchyChanged(self, nowActive);
}

// Leaves the transform in neither a child list nor the root list; the caller must link it again,
// as SetParent does.
void Transform::DetachFromParent() {
    Entity* self = GetEntity();
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        parent_ = nullptr;
        Invalidate();
    } else if (self->GetScene()) {
        self->GetScene()->RemoveRoot(self);
    }
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= ChildCount())
        return nullptr;
    return children_[static_cast<size_t>(index)];
}

// Returns 0 both for the first sibling and for a transform without parent or scene, so 0 alone
// doesn't prove membership.
int Transform::GetSiblingIndex() const {
    const std::vector<Transform*>* list = nullptr;
    std::vector<Transform*> roots;
    if (parent_) {
        list = &parent_->children_;
    } else if (Scene* scene = GetEntity()->GetScene()) {
        for (Entity* e : scene->RootEntities())
            roots.push_back(&e->GetTransform());
        list = &roots;
    }
    if (!list)
        return 0;
    auto it = std::find(list->begin(), list->end(), this);
    return it == list->end() ? 0 : static_cast<int>(it - list->begin());
}

void Transform::SetSiblingIndex(int index) {
    if (parent_) {
        auto& list = parent_->children_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        // Clamped after the removal, so the index counts among the remaining siblings: moving A to
        // 2 in [A, B, C] leaves [B, C] and yields [B, C, A].
        index = std::clamp(index, 0, static_cast<int>(list.size()));
        list.insert(list.begin() + index, this);
    } else if (Scene* scene = GetEntity()->GetScene()) {
        scene->RemoveRoot(GetEntity());
        scene->AddRoot(GetEntity(), index);
    }
}

Transform* Transform::Root() {
    Transform* t = this;
    while (t->parent_)
        t = t->parent_;
    return t;
}

bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parent_) {
        if (t == other)
            return true;
    }
    return false;
}

// For "a/b", the first pass matches "a" and moves start to 2, and the second matches "b" and
// returns it. Only the first child with a matching name is followed; there is no backtracking to a
// later namesake.
Transform* Transform::Find(const std::string& path) const {
    const Transform* current = this;
    size_t start = 0;
    while (current) {
        const size_t slash = path.find('/', start);
        const std::string part =
            path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        const Transform* next = nullptr;
        for (Transform* child : current->children_) {
            if (child->GetEntity()->Name() == part) {
                next = child;
                break;
            }
        }
        if (!next || slash == std::string::npos)
            return const_cast<Transform*>(next);
        current = next;
        start = slash + 1;
    }
    return nullptr;
}

void Transform::Invalidate() {
    if (worldStale_)
        return;  // its descendants are stale already
    worldStale_ = true;
    inverseStale_ = true;
    for (Transform* child : children_)
        child->Invalidate();
}

const Transform& Transform::World() const {
    if (!worldStale_)
        return *this;
    // The same operations, in the same order, as composing the chain from
    // the root on every read: cached and uncached values agree to the bit.
    const Mat4 local = glm::translate(Mat4(1.f), localPosition_) * glm::mat4_cast(localRotation_) *
                       glm::scale(Mat4(1.f), localScale_);
    if (parent_) {
        // Refreshing the parent first keeps the invariant that a fresh transform has only fresh
        // ancestors.
        const Transform& parent = parent_->World();
        localToWorld_ = parent.localToWorld_ * local;
        worldPosition_ = Vec3(parent.localToWorld_ * Vec4(localPosition_, 1.f));
        worldRotation_ = parent.worldRotation_ * localRotation_;
        // Multiplied per axis without regard to rotation, so skew from rotated, unevenly scaled
        // parents shows only in the matrix.
        lossyScale_ = parent.lossyScale_ * localScale_;
    } else {
        localToWorld_ = local;
        worldPosition_ = localPosition_;
        worldRotation_ = localRotation_;
        lossyScale_ = localScale_;
    }
    // inverseStale_ stays set, so the matrix inversion waits until WorldToLocalMatrix is called.
    worldStale_ = false;
    return *this;
}

Vec3 Transform::Position() const {
    return World().worldPosition_;
}

void Transform::SetPosition(const Vec3& world) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(world) : world;
    Invalidate();
}

Quat Transform::Rotation() const {
    return World().worldRotation_;
}

void Transform::SetRotation(const Quat& world) {
    // Solves parent * local = world for local; normalizing stops rounding errors from building up
    // over repeated writes.
    localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->Rotation()) * world : world);
    Invalidate();
}

Vec3 Transform::LossyScale() const {
    return World().lossyScale_;
}

Mat4 Transform::LocalToWorldMatrix() const {
    return World().localToWorld_;
}

Mat4 Transform::WorldToLocalMatrix() const {
    // Must come before the inversion, since it brings localToWorld_ up to date.
    const Transform& world = World();
    if (inverseStale_) {
        worldToLocal_ = glm::inverse(world.localToWorld_);
        inverseStale_ = false;
    }
    return worldToLocal_;
}

Vec3 Transform::TransformPoint(const Vec3& local) const {
    return Vec3(World().localToWorld_ * Vec4(local, 1.f));
}

Vec3 Transform::InverseTransformPoint(const Vec3& world) const {
    return Vec3(WorldToLocalMatrix() * Vec4(world, 1.f));
}

void Transform::Translate(const Vec3& delta, bool worldSpace) {
    // A local delta is rotated but not scaled, so (1, 0, 0) moves one world unit even at scale 2.
    SetPosition(Position() + (worldSpace ? delta : Rotation() * delta));
}

void Transform::Rotate(const Vec3& eulerDegrees, bool worldSpace) {
    const Quat q = math::Euler(eulerDegrees);
    if (worldSpace) {
        // Multiplying on the left turns about the world axes; on the right, as below, about the
        // transform's own.
        SetRotation(q * Rotation());
    } else {
        localRotation_ = glm::normalize(localRotation_ * q);
        Invalidate();
    }
}

void Transform::RotateAround(const Vec3& point, const Vec3& axis, float degrees) {
    const Quat q = math::AngleAxis(degrees, axis);
    // Swings the offset from the pivot: at (3, 0, 0), 180 degrees about Y around (1, 0, 0) ends at
    // (-1, 0, 0).
    SetPosition(point + q * (Position() - point));
    SetRotation(q * Rotation());
}

void Transform::LookAt(const Vec3& worldTarget, const Vec3& worldUp) {
    const Vec3 dir = worldTarget - Position();
    // Compares squared length, so a target within about 1e-6 units gives no usable direction and
    // the rotation is kept.
    if (math::SqrMagnitude(dir) < 1e-12f)
        return;
    SetRotation(math::LookRotation(dir, worldUp));
}

}  // namespace engine
