/*
 * Shorthand queries and edits on transforms: distance and direction, bulk changes to children,
 * single-axis changes and resets. The axis methods go through file-local templates that read a
 * whole vector, change one component and write it all back. The recursive child methods go
 * depth-first and leave the transform they are given unchanged, and the reset methods return their
 * argument so that calls can be nested.
 */
#include "utils/ExtensionMethods.h"

#include "engine/core/Layers.h"
#include "engine/physics/LayerMask.h"

namespace utils {

using engine::Transform;
using engine::Vec3;

float ExtensionMethods::GetDistanceTo(const Transform& transform, const Transform& toTransform) {
    return glm::length(toTransform.Position() - transform.Position());
}

Vec3 ExtensionMethods::GetDirectionTo(const Transform& transform, const Vec3& target) {
    // The target must differ from the transform's position: equal points divide zero by zero and
    // give NaN components.
    const Vec3 d = target - transform.Position();
    return d / glm::length(d);
}

Vec3 ExtensionMethods::GetDirectionTo(const Transform& transform, const Transform& toTransform) {
    return GetDirectionTo(transform, toTransform.Position());
}

// Null entries are skipped; the others are re-parented in list order.
void ExtensionMethods::AddChildren(Transform& transform, const std::vector<engine::Entity*>& children) {
    for (engine::Entity* child : children) {
        if (child)
            child->GetTransform().SetParent(&transform);
    }
}

// Moves the entity each component sits on, so two components of one entity simply set the same
// parent twice.
void ExtensionMethods::AddChildren(Transform& transform, const std::vector<engine::Component*>& children) {
    for (engine::Component* child : children) {
        if (child)
            child->GetTransform().SetParent(&transform);
    }
}

void ExtensionMethods::ResetChildPositions(Transform& transform, bool recursive) {
    for (Transform* child : transform.Children()) {
        // This is the world position, so the child lands on the world origin wherever its parent
        // stands. It is set before the recursion because moving a child carries its own children
        // along, which would undo a reset done deeper down first.
        child->SetPosition(engine::math::Zero);
        if (recursive)
            ResetChildPositions(*child, true);
    }
}

void ExtensionMethods::SetChildLayers(Transform& transform, int layer, bool recursive) {
    for (Transform* child : transform.Children()) {
        child->GetEntity()->SetLayer(layer);
        if (recursive)
            SetChildLayers(*child, layer, true);
    }
}

// The name is resolved before any child is touched, so a name without a valid layer returns false
// and changes nothing.
bool ExtensionMethods::SetChildLayers(Transform& transform, std::string_view layerName, bool recursive) {
    const int layer = engine::LayerMask::NameToLayer(layerName);
    if (!engine::IsValidLayer(layer))
        return false;
    // The int argument picks the other overload, which does the walk.
    SetChildLayers(transform, layer, recursive);
    return true;
}

namespace {
// Axis is the vector index: 0 for x, 1 for y, 2 for z.
template <int Axis>
void AddWorld(Transform& t, float d) {
    Vec3 p = t.Position();
    p[Axis] += d;
    t.SetPosition(p);
}
template <int Axis>
void SetWorld(Transform& t, float v) {
    Vec3 p = t.Position();
    p[Axis] = v;
    t.SetPosition(p);
}
template <int Axis>
void SetLocalScale(Transform& t, float v) {
    Vec3 s = t.LocalScale();
    s[Axis] = v;
    t.SetLocalScale(s);
}
// Relative to the parent, unlike SetWorld.
template <int Axis>
void SetLocal(Transform& t, float v) {
    Vec3 p = t.LocalPosition();
    p[Axis] = v;
    t.SetLocalPosition(p);
}
// All three angles are written, so the other two are set again to whatever EulerAngles reported.
template <int Axis>
void SetEuler(Transform& t, float v) {
    Vec3 e = t.EulerAngles();
    e[Axis] = v;
    t.SetEulerAngles(e);
}
}  // namespace

// Moves along the world axis, whatever the transform's rotation: x 5 with d -2 gives 3.
void ExtensionMethods::AddX(Transform& transform, float d) {
    AddWorld<0>(transform, d);
}
void ExtensionMethods::AddY(Transform& transform, float d) {
    AddWorld<1>(transform, d);
}
void ExtensionMethods::AddZ(Transform& transform, float d) {
    AddWorld<2>(transform, d);
}
void ExtensionMethods::SetPositionX(Transform& transform, float v) {
    SetWorld<0>(transform, v);
}
void ExtensionMethods::SetPositionY(Transform& transform, float v) {
    SetWorld<1>(transform, v);
}
void ExtensionMethods::SetPositionZ(Transform& transform, float v) {
    SetWorld<2>(transform, v);
}
void ExtensionMethods::SetScaleX(Transform& trans, float value) {
    SetLocalScale<0>(trans, value);
}
void ExtensionMethods::SetScaleY(Transform& trans, float value) {
    SetLocalScale<1>(trans, value);
}
void ExtensionMethods::SetScaleZ(Transform& trans, float value) {
    SetLocalScale<2>(trans, value);
}
// Under an unrotated, unscaled parent at x 10, a value of 2 puts the transform at world x 12,
// where SetPositionX would put it at 2.
void ExtensionMethods::SetLocalPositionX(Transform& trans, float value) {
    SetLocal<0>(trans, value);
}
void ExtensionMethods::SetLocalPositionY(Transform& trans, float value) {
    SetLocal<1>(trans, value);
}
void ExtensionMethods::SetLocalPositionZ(Transform& trans, float value) {
    SetLocal<2>(trans, value);
}
void ExtensionMethods::SetEulerAnglesX(Transform& trans, float value) {
    SetEuler<0>(trans, value);
}
void ExtensionMethods::SetEulerAnglesY(Transform& trans, float value) {
    SetEuler<1>(trans, value);
}
void ExtensionMethods::SetEulerAnglesZ(Transform& trans, float value) {
    SetEuler<2>(trans, value);
}

Transform& ExtensionMethods::ResetPos(Transform& transform) {
    transform.SetPosition(engine::math::Zero);
    return transform;
}
Transform& ExtensionMethods::ResetRot(Transform& transform) {
    transform.SetRotation(engine::math::Identity);
    return transform;
}
// Resets the local scale, so a parent's scale still applies, whereas ResetPos sets the world
// position.
Transform& ExtensionMethods::ResetScale(Transform& transform) {
    transform.SetLocalScale(engine::math::One);
    return transform;
}
// Nested calls run from the inside out: position, rotation, then scale.
Transform& ExtensionMethods::Reset(Transform& transform) {
    return ResetScale(ResetRot(ResetPos(transform)));
}
// Leaves the scale as it is.
Transform& ExtensionMethods::ResetPosRot(Transform& transform) {
    return ResetRot(ResetPos(transform));
}

}  // namespace utils
