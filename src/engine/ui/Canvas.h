#pragma once
// The root of a user interface: its children with RectTransforms are laid
// out over the whole screen (or the screen of its camera) and drawn over
// the world. Screen space overlay canvases draw after every camera, on the
// screen; a camera canvas draws right after its camera, into the camera's
// target (and counts as an overlay while it has no live camera).
//
// Canvas units are pixels divided by the scale factor: with a reference
// resolution set, the factor follows the screen size (blending the width
// and height ratios geometrically by matchWidthOrHeight: 0 width, 1 height),
// so a layout made for one screen fits any other; otherwise scaleFactor.
#include <functional>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/reflect/Reflect.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class Camera;
class Entity;

enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1 };

// Where an element stands while a canvas is walked.
struct UiFrame {
    Rect rect;          // layout rectangle, canvas units
    UiMatrix toCanvas;  // layout coordinates to canvas units
    float scaleFactor;  // canvas units to pixels
    // A layout point in screen pixels.
    Vec2 ToPixels(Vec2 p) const { return ApplyUiMatrix(toCanvas, p) * scaleFactor; }
    // The rectangle's bounding box in screen pixels.
    Rect PixelRect() const;
};

class Canvas final : public Behaviour {
  public:
    bool IsBuiltIn() const override { return true; }

    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    // Canvases of higher order draw later, on top, and take pointer presses first.
    int sortingOrder = 0;
    Vec2 referenceResolution{0, 0};
    float matchWidthOrHeight = 0.f;
    float scaleFactor = 1.f;

    Camera* WorldCamera() const { return worldCamera_.Get(); }
    void SetWorldCamera(Camera* camera);
    // The camera it draws for: the world camera of a camera canvas, else null.
    Camera* TargetCamera() const;
    // Pixels of what it draws on.
    Vec2 PixelSize() const;
    float ScaleFactor() const;
    // The canvas rectangle in canvas units: (0, 0) to PixelSize / ScaleFactor.
    Rect CanvasRect() const;
    // Whether it draws on the screen (not into a camera's texture).
    bool DrawsOnScreen() const;

    // Visits this canvas's active entities in drawing order (depth first,
    // parents before children) with their frames.
    void Walk(const std::function<void(Entity&, const UiFrame&)>& visit) const;

    // Enabled canvases on active entities with no canvas above them.
    static std::vector<Canvas*> RootCanvases();

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(reflect::Registrar<Canvas>& r);

  private:
    Ref<Camera> worldCamera_;
};

template <>
struct reflect::EnumNames<RenderMode> {
    static const std::vector<std::pair<std::string, int>>* Get();
};

}  // namespace engine
