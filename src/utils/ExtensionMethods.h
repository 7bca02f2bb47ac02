#pragma once
// Transform helpers: distances and directions between world positions,
// re-parenting, resets and single-component edits of position, rotation and
// scale. World values go through the parent chain on every call.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Entity.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"

namespace utils {

class ExtensionMethods {
  public:
    static float GetDistanceTo(const engine::Transform& transform, const engine::Transform& toTransform);
    // Unit vector from the transform's world position towards `target`.
    // There is no guard: a target at the transform's own position gives
    // not-a-number components.
    static engine::Vec3 GetDirectionTo(const engine::Transform& transform, const engine::Vec3& target);
    static engine::Vec3 GetDirectionTo(const engine::Transform& transform,
                                       const engine::Transform& toTransform);

    // Parents each one under `transform`, in order, keeping world poses.
    // Null entries are skipped.
    static void AddChildren(engine::Transform& transform, const std::vector<engine::Entity*>& children);
    static void AddChildren(engine::Transform& transform, const std::vector<engine::Component*>& children);

    // World position of every direct child to zero; with `recursive`, the
    // same below each child, depth first.
    static void ResetChildPositions(engine::Transform& transform, bool recursive);
    // Puts every direct child's entity (every descendant's with `recursive`,
    // depth first) on `layer`; the transform's own entity keeps its layer.
    static void SetChildLayers(engine::Transform& transform, int layer, bool recursive);
    // The same with the layer of that name (the content's layer names). A
    // name no layer has changes nothing and gives false.
    static bool SetChildLayers(engine::Transform& transform, std::string_view layerName, bool recursive);

    static void AddX(engine::Transform& transform, float d);
    static void AddY(engine::Transform& transform, float d);
    static void AddZ(engine::Transform& transform, float d);
    static void SetPositionX(engine::Transform& transform, float v);
    static void SetPositionY(engine::Transform& transform, float v);
    static void SetPositionZ(engine::Transform& transform, float v);
    static void SetScaleX(engine::Transform& trans, float value);
    static void SetScaleY(engine::Transform& trans, float value);
    static void SetScaleZ(engine::Transform& trans, float value);
    static void SetLocalPositionX(engine::Transform& trans, float value);
    static void SetLocalPositionY(engine::Transform& trans, float value);
    static void SetLocalPositionZ(engine::Transform& trans, float value);
    // World Euler angles in degrees.
    static void SetEulerAnglesX(engine::Transform& trans, float value);
    static void SetEulerAnglesY(engine::Transform& trans, float value);
    static void SetEulerAnglesZ(engine::Transform& trans, float value);

    // World position zero / world rotation identity / local scale one.
    static engine::Transform& ResetPos(engine::Transform& transform);
    static engine::Transform& ResetRot(engine::Transform& transform);
    static engine::Transform& ResetScale(engine::Transform& transform);
    static engine::Transform& Reset(engine::Transform& transform);
    static engine::Transform& ResetPosRot(engine::Transform& transform);
};

}  // namespace utils
