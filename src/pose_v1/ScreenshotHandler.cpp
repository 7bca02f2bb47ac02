/*
 * A picture takes two stages: a request points the camera at a temporary texture and raises a
 * flag, then the camera's after-render hook reads that texture, writes a PNG and gives the texture
 * back. Awake prepares the path, the hook and the static instance that outside callers go through;
 * OnDestroy removes the hook and releases a texture still held. Flag, texture and file name hold
 * one request at a time, so a newer one replaces a request not yet rendered.
 */
#include "pose_v1/ScreenshotHandler.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/render/Rect.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/ScreenCapture.h"
#include "engine/render/Texture2D.h"
#include "framework/utils/EntityUtils.h"
#include "pose_v1/SavableManager.h"

namespace pose_v1 {

LIMBER_REFLECT_CLASS(ScreenshotHandler, engine::Behaviour);

engine::Ref<ScreenshotHandler> ScreenshotHandler::_instance;

void ScreenshotHandler::Reflect(engine::reflect::Registrar<ScreenshotHandler>&) {}

void ScreenshotHandler::Awake() {
    const std::vector<SavableManager*> managers = framework::EntityUtils::Find<SavableManager>();
    _savableManager = managers.empty() ? nullptr : managers.front();
    // The preferences file serves only to locate the data folder; an empty path means there is
    // none.
    const std::filesystem::path prefsFile = engine::Prefs::Current().FilePath();
    if (!_savableManager) {
        engine::Log::Error(
            "ScreenshotHandler on '{}' finds no SavableManager in the scene: it takes no screenshots",
            GetEntity()->Name());
    } else if (prefsFile.empty()) {
        engine::Log::Error(
            "ScreenshotHandler on '{}': this run has no data folder, so it takes no screenshots",
            GetEntity()->Name());
    } else {
        // The level number is read once, so changing it later does not alter the file names.
        _path = (prefsFile.parent_path() / "_Project" / "Screenshots").string() + "/" +
                std::to_string(_savableManager->levelIndex - 1);
    }
    _screenshotCamera = GetComponent<engine::Camera>();
    if (_screenshotCamera)
        _hookId = _screenshotCamera->AddAfterRenderHook(
            [this](engine::Camera& camera) { AfterCameraRender(camera); });
    else
        engine::Log::Error("ScreenshotHandler on '{}' has no Camera beside it", GetEntity()->Name());
    // A handler that can take no screenshots (a scene loaded for editing
    // beside the played one has no data folder) does not take the static
    // call from one that can.
    ScreenshotHandler* current = _instance.Get();
    // A handler takes the static slot if it is empty, if it can take pictures itself, or if the
    // present holder cannot. Among several able handlers the last to wake therefore holds it.
    if (!current || CanTakeScreenshots() || !current->CanTakeScreenshots())
        _instance = this;
}

void ScreenshotHandler::OnDestroy() {
    // The hook captures this object, so it must not outlive it.
    if (_screenshotCamera && _hookId)
        _screenshotCamera->RemoveAfterRenderHook(_hookId);
    _hookId = 0;
    if (_texture)
        engine::RenderTexture::ReleaseTemporary(_texture.Get());
}

void ScreenshotHandler::TakeScreenShot_Static(int width, int height, int positionNumber) {
    if (ScreenshotHandler* handler = _instance.Get()) {
        handler->TakeScreenshot(width, height, positionNumber);
        return;
    }
    engine::Log::Error("No ScreenshotHandler in the scene: no screenshot taken");
}

void ScreenshotHandler::TakeScreenshot(int width, int height, int positionNumber) {
    // The checks come before any state changes, so a refused request leaves a waiting one intact.
    if (!CanTakeScreenshots()) {
        engine::Log::Error("ScreenshotHandler on '{}' cannot take screenshots (see the error at its start)",
                           GetEntity()->Name());
        return;
    }
    // A texture is allocated at this size: keep it to what a GPU target holds.
    constexpr int kMaxSide = 8192;
    // Both limits are inclusive: 1 and 8192 pass, 0 and 8193 are refused.
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) {
        engine::Log::Error("A screenshot of {} x {} pixels cannot be taken (1 to {} a side)", width, height,
                           kMaxSide);
        return;
    }
    // For level 3 and position 2 the path ends in "2" and the file becomes "22 .png".
    _fileName = _path + std::to_string(positionNumber) + " .png";
    // The replaced request's texture would otherwise never be given back.
    if (_texture)
        engine::RenderTexture::ReleaseTemporary(_texture.Get());
    _texture = engine::RenderTexture::GetTemporary(width, height, kDepthBits);
    _screenshotCamera->SetTargetTexture(_texture.Get());
    // Tells the hook that the coming render belongs to a request.
    _takeScreenShootOnNextFrame = true;
}

void ScreenshotHandler::AfterCameraRender(engine::Camera& camera) {
    // The hook runs after ordinary renders too, and these must pass untouched.
    if (!_takeScreenShootOnNextFrame)
        return;
    // Cleared before the work, so a failed write is reported once and not tried again on the next
    // frame.
    _takeScreenShootOnNextFrame = false;
    engine::RenderTexture* target = camera.TargetTexture();
    if (target) {
        engine::Texture2D picture(target->Width(), target->Height());
        // The pixels have to be copied out before the texture is released and the camera's target
        // cleared below.
        picture.ReadPixels(
            engine::Rect{0.f, 0.f, static_cast<float>(target->Width()), static_cast<float>(target->Height())},
            0, 0);
        const std::filesystem::path file(_fileName);
        std::error_code ec;
        // With an error code this call does not throw; the outcome reported is that of the write
        // that follows.
        std::filesystem::create_directories(file.parent_path(), ec);
        if (const engine::Status written = engine::ScreenCapture::WritePng(picture, file); written)
            engine::Log::Info("Screenshot written to {}", file.string());
        else
            engine::Log::Error("Screenshot not written: {}", written.error());
    }
    // Runs even when there was no target to read, so a request's texture is given back in either
    // case.
    if (_texture)
        engine::RenderTexture::ReleaseTemporary(_texture.Get());
    // Forgetting the texture keeps OnDestroy or the next request from releasing it a second time.
    _texture = nullptr;
    // The camera must not go on drawing into a texture that has been given back.
    camera.SetTargetTexture(nullptr);
}

}  // namespace pose_v1
