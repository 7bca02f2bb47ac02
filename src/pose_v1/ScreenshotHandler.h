#pragma once
// Authoring screenshots of a pose, on a camera's entity. A request redirects
// the camera into a temporary render texture of the asked size; right after
// that camera's next render the picture is read back and written as PNG to
//   <data folder>/_Project/Screenshots/<level - 1><position> .png
// (level and position digits run together; a blank precedes the
// extension), replacing any file of that name, and the camera draws to the
// screen again. The level is SavableManager's `levelIndex`, taken when the
// handler is created. A second request before that render replaces the
// first: one file is written.
//
// The data folder is the one the run's preferences live in; a run with an
// in-memory store has none, and a request there is refused with an error.
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/reflect/Reflect.h"

namespace engine {
class Camera;
class RenderTexture;
}  // namespace engine

namespace pose_v1 {

class SavableManager;

class ScreenshotHandler : public engine::Behaviour {
  public:
    static constexpr int kDepthBits = 64;

    // Asks the most recently created handler; an error when none lives.
    static void TakeScreenShot_Static(int width, int height, int positionNumber);
    void TakeScreenshot(int width, int height, int positionNumber);
    // A data folder and a camera: what a screenshot needs.
    bool CanTakeScreenshots() const { return !_path.empty() && _screenshotCamera; }

    // "<data folder>/_Project/Screenshots/<level - 1>", empty when it could
    // not be made.
    const std::string& PathPrefix() const { return _path; }
    bool Pending() const { return _takeScreenShootOnNextFrame; }

    void Awake() override;
    void OnDestroy() override;

    static void Reflect(engine::reflect::Registrar<ScreenshotHandler>& r);

  private:
    void AfterCameraRender(engine::Camera& camera);

    engine::Ref<engine::Camera> _screenshotCamera;
    engine::Ref<SavableManager> _savableManager;
    static engine::Ref<ScreenshotHandler> _instance;
    std::string _path;
    bool _takeScreenShootOnNextFrame = false;
    std::string _fileName;
    engine::Ref<engine::RenderTexture> _texture;
    int _hookId = 0;
};

}  // namespace pose_v1
