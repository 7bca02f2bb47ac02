/*
 * Keeps a list of enabled cameras and converts points between world, viewport and screen space.
 * OnEnable and OnDisable maintain the list that Main and AllCameras read, without owning the
 * cameras. Projection goes through WorldToCameraMatrix and ProjectionMatrix, while the way back is
 * worked out directly from the field of view and the transform, so the two must agree on angle
 * limits and aspect. Pixel sizes come from the target texture when there is one, so changing the
 * target also changes the aspect and screen points.
 */
#include "engine/render/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Screen.h"

namespace engine {

LIMBER_REFLECT_CLASS(Camera, engine::Behaviour);

const std::vector<std::pair<std::string, int>>* reflect::EnumNames<CameraClearFlags>::Get() {
    // These numbers must match the CameraClearFlags values; nothing here ties the two together.
    static const std::vector<std::pair<std::string, int>> names = {
        {"Skybox", 1}, {"SolidColor", 2}, {"Depth", 3}, {"Nothing", 4}};
    return &names;
}

// The target texture and the after-render hooks are not registered, so they have to be set from
// code.
void Camera::Reflect(reflect::Registrar<Camera>& r) {
    r.Field("fieldOfView", &Camera::fieldOfView);
    r.Field("nearClipPlane", &Camera::nearClipPlane);
    r.Field("farClipPlane", &Camera::farClipPlane);
    r.Field("clearFlags", &Camera::clearFlags);
    r.Field("backgroundColor", &Camera::backgroundColor);
    r.Field("skyTop", &Camera::skyTop);
    r.Field("skyBottom", &Camera::skyBottom);
    r.Field("depth", &Camera::depth);
    r.Field("cullingMask", &Camera::cullingMask);
}

namespace {
// Enabled cameras in enabling order. Cameras leave on OnDisable, which the
// lifecycle guarantees before destruction.
std::vector<Camera*>& EnabledCameras() {
    static std::vector<Camera*> cameras;
    return cameras;
}
}  // namespace

void Camera::OnEnable() {
    auto& list = EnabledCameras();
    // A second enable without a disable between must not list the camera twice, or AllCameras
    // would return it twice.
    if (std::find(list.begin(), list.end(), this) == list.end())
        list.push_back(this);
}

void Camera::OnDisable() {
    std::erase(EnabledCameras(), this);
}

Camera* Camera::Main() {
    for (Camera* c : EnabledCameras()) {
        if (c->GetEntity() && c->GetEntity()->CompareTag("MainCamera") && c->IsActiveAndEnabled())
            return c;
    }
    return nullptr;
}

// Returns a fresh list, so the caller may enable or disable cameras while walking it.
std::vector<Camera*> Camera::AllCameras() {
    std::vector<Camera*> out;
    for (Camera* c : EnabledCameras()) {
        if (c->IsActiveAndEnabled())
            out.push_back(c);
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    return out;
}

RenderTexture* Camera::TargetTexture() const {
    return target_.Get();
}

void Camera::SetTargetTexture(RenderTexture* texture) {
    target_ = Ref<RenderTexture>(texture);
}

int Camera::PixelWidth() const {
    const RenderTexture* t = target_.Get();
    return t ? t->Width() : Screen::Width();
}

int Camera::PixelHeight() const {
    const RenderTexture* t = target_.Get();
    return t ? t->Height() : Screen::Height();
}

float Camera::Aspect() const {
    return static_cast<float>(PixelWidth()) / static_cast<float>(PixelHeight());
}

Mat4 Camera::WorldToCameraMatrix() const {
    // Scale does not change what a camera sees.
    const Transform& t = GetTransform();
    const Mat4 cameraToWorld = glm::translate(Mat4(1.f), t.Position()) * glm::mat4_cast(t.Rotation());
    return glm::inverse(cameraToWorld);
}

Mat4 Camera::ProjectionMatrix() const {
    // Keeps the depth range from collapsing: near 0 and far 0 become 0.0001 and 0.0011.
    const float nearPlane = std::max(nearClipPlane, 1e-4f);
    const float farPlane = std::max(farClipPlane, nearPlane + 1e-3f);
    // The NO variant puts clip depth in -w..w, which PlanesFromMatrix relies on for its near
    // plane.
    return glm::perspectiveLH_NO(math::Clamp(fieldOfView, 1e-3f, 179.f) * math::Deg2Rad, Aspect(), nearPlane,
                                 farPlane);
}

FrustumPlanes Camera::Frustum() const {
    return PlanesFromMatrix(ProjectionMatrix() * WorldToCameraMatrix());
}

Vec3 Camera::WorldToViewportPoint(const Vec3& world) const {
    const Vec4 view = WorldToCameraMatrix() * Vec4(world, 1.f);
    const Vec4 clip = ProjectionMatrix() * view;
    // w is the view depth; a point in the camera's plane has no projection.
    const float w = clip.w != 0.f ? clip.w : 1e-20f;
    // A point behind the camera has negative w, so its x and y come out mirrored; callers must
    // check that z is positive.
    return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, view.z};
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
    const Vec3 v = WorldToViewportPoint(world);
    return {v.x * static_cast<float>(PixelWidth()), v.y * static_cast<float>(PixelHeight()), v.z};
}

Vec3 Camera::ViewportToWorldPoint(const Vec3& viewport) const {
    // Uses the same clamp as ProjectionMatrix so that this undoes WorldToViewportPoint. At 90
    // degrees and aspect 1, viewport (1, 0.5, 10) becomes (10, 0, 10) in view space.
    const float tanHalf = std::tan(math::Clamp(fieldOfView, 1e-3f, 179.f) * math::Deg2Rad * 0.5f);
    const float depthAhead = viewport.z;
    const Vec3 view{(viewport.x * 2.f - 1.f) * tanHalf * Aspect() * depthAhead,
                    (viewport.y * 2.f - 1.f) * tanHalf * depthAhead, depthAhead};
    const Transform& t = GetTransform();
    return t.Position() + t.Rotation() * view;
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const {
    return ViewportToWorldPoint({screen.x / static_cast<float>(PixelWidth()),
                                 screen.y / static_cast<float>(PixelHeight()), screen.z});
}

Ray Camera::ScreenPointToRay(const Vec3& screen) const {
    // Two depths under the same pixel lie on one line through the camera's position, so their
    // difference is the ray's direction.
    const Vec3 onNear = ScreenToWorldPoint({screen.x, screen.y, nearClipPlane});
    const Vec3 further = ScreenToWorldPoint({screen.x, screen.y, nearClipPlane + 1.f});
    return Ray(onNear, further - onNear);
}

int Camera::AddAfterRenderHook(AfterRenderHook hook) {
    // Ids count up and are not handed out again after removal, so a stale id cannot remove a newer
    // hook.
    const int id = nextHookId_++;
    afterRender_.push_back({id, std::move(hook)});
    return id;
}

void Camera::RemoveAfterRenderHook(int id) {
    std::erase_if(afterRender_, [id](const Hook& h) { return h.id == id; });
}

void Camera::RunAfterRenderHooks() {
    // Copied: a hook may add or remove hooks, or clear the target.
    const std::vector<Hook> hooks = afterRender_;
    // A hook removed during this loop still runs this time, and one added waits for the next call.
    for (const Hook& h : hooks)
        GuardedCall("Camera after-render hook", GetEntity(), [&] { h.fn(*this); });
}

}  // namespace engine
