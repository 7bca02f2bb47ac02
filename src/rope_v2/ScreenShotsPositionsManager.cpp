/*
 * Finds the scene's first ScreenshotsUV and forwards show, advance and hide calls to it. Subscribe
 * has to run first: until it has found a picture, the other two methods return without doing
 * anything.
 */
#include "rope_v2/ScreenShotsPositionsManager.h"

#include "engine/core/Log.h"
#include "framework/utils/EntityUtils.h"
#include "rope_v2/ScreenshotsUV.h"

namespace rope_v2 {

LIMBER_REFLECT_CLASS(ScreenShotsPositionsManager, framework::InjectedMono);

void ScreenShotsPositionsManager::Reflect(engine::reflect::Registrar<ScreenShotsPositionsManager>&) {}

void ScreenShotsPositionsManager::Subscribe() {
    const std::vector<ScreenshotsUV*> found = framework::EntityUtils::Find<ScreenshotsUV>();
    _screenshotManager = engine::Ref<ScreenshotsUV>(found.empty() ? nullptr : found.front());
    if (!_screenshotManager) {
        engine::Log::Error("There is no pose picture (ScreenshotsUV) in scene.");
        return;
    }
    _screenshotManager->ShowUV();
}

void ScreenShotsPositionsManager::UnSubscribe() {
    if (_screenshotManager)
        _screenshotManager->UnShowUV();
}

// Each call with true moves one picture on, even when the frame is already visible; Subscribe
// shows the frame without advancing.
void ScreenShotsPositionsManager::SilhouetteProperties(bool isShowing) {
    if (!_screenshotManager)
        return;
    if (isShowing)
        _screenshotManager->ChangeCurrentSilhouette();
    else
        _screenshotManager->UnShowUV();
}

}  // namespace rope_v2
