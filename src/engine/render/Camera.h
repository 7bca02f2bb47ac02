#pragma once
// A perspective camera looking along its transform's forward (+z) axis, y
// up, in the left-handed world.
//
// Screen points are pixels of the camera's target (its render texture, else
// the screen) with the origin at the bottom left; a screen point's z is the
// depth in front of the camera in world units, measured along its forward
// axis. The main camera is the first enabled camera tagged "MainCamera".
#include <functional>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/Bounds.h"
#include "engine/render/Ray.h"

namespace engine {

class RenderTexture;

// What the camera paints before drawing: the background gradient, a solid
// colour, only a fresh depth buffer, or nothing.
enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

class Camera final : public Behaviour {
  public:
    bool IsBuiltIn() const override { return true; }

    // Vertical field of view in degrees.
    float fieldOfView = 60.f;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.f;
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1.f};
    // The soft background gradient drawn for Skybox.
    Color skyTop{0.62f, 0.78f, 0.95f, 1.f};
    Color skyBottom{0.99f, 0.93f, 0.86f, 1.f};
    // Cameras draw in increasing depth; later ones paint over earlier ones.
    float depth = 0.f;
    // Bit n set: entities on layer n are drawn (a layer mask, see Layers.h).
    int cullingMask = -1;

    RenderTexture* TargetTexture() const;
    // Null draws to the screen.
    void SetTargetTexture(RenderTexture* texture);

    int PixelWidth() const;
    int PixelHeight() const;
    float Aspect() const;

    Mat4 WorldToCameraMatrix() const;
    Mat4 ProjectionMatrix() const;
    FrustumPlanes Frustum() const;

    Vec3 WorldToScreenPoint(const Vec3& world) const;
    // `screen.z` is the depth in front of the camera.
    Vec3 ScreenToWorldPoint(const Vec3& screen) const;
    // The ray from the near plane through a screen pixel (z ignored).
    Ray ScreenPointToRay(const Vec3& screen) const;
    Ray ScreenPointToRay(const Vec2& screen) const { return ScreenPointToRay(Vec3(screen, 0.f)); }
    // Viewport points: (0, 0) bottom left to (1, 1) top right, z as above.
    Vec3 WorldToViewportPoint(const Vec3& world) const;
    Vec3 ViewportToWorldPoint(const Vec3& viewport) const;

    // Called right after this camera has drawn, with its target active for
    // ReadPixels. Returns an id for RemoveAfterRenderHook. Failures are
    // logged and the other hooks still run.
    using AfterRenderHook = std::function<void(Camera&)>;
    int AddAfterRenderHook(AfterRenderHook hook);
    void RemoveAfterRenderHook(int id);
    void RunAfterRenderHooks();

    // The first enabled camera tagged "MainCamera", or null.
    static Camera* Main();
    // Enabled cameras on active entities, by depth (ties keep enabling order).
    static std::vector<Camera*> AllCameras();

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(reflect::Registrar<Camera>& r);

  private:
    Ref<RenderTexture> target_;
    struct Hook {
        int id;
        AfterRenderHook fn;
    };
    std::vector<Hook> afterRender_;
    int nextHookId_ = 1;
};

template <>
struct reflect::EnumNames<CameraClearFlags> {
    static const std::vector<std::pair<std::string, int>>* Get();
};

}  // namespace engine
