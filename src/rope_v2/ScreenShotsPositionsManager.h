#pragma once
// Shows and hides the pose picture for the level controller.
#include "framework/di/InjectedMono.h"

namespace rope_v2 {

class ScreenshotsUV;

class ScreenShotsPositionsManager : public framework::InjectedMono {
  public:
    // Finds the scene's picture and shows it (the level's start).
    void Subscribe();
    // Hides it (the finish).
    void UnSubscribe();
    // true: the next pose's picture, shown; false: hidden.
    void SilhouetteProperties(bool isShowing);

    static void Reflect(engine::reflect::Registrar<ScreenShotsPositionsManager>& r);

  private:
    engine::Ref<ScreenshotsUV> _screenshotManager;
};

}  // namespace rope_v2
