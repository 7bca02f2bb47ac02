#pragma once
// Points its entity's canvas at the scene's camera once injected. Receives
// the scene's CameraHandler through `In`; the canvas side (mark Get on its
// own entity, and setting the canvas's world camera in OnSyncStart) joins
// once the engine's user interface provides a canvas component.
#include "framework/di/CameraHandler.h"
#include "framework/di/InjectedMono.h"

namespace framework {

class InjectCameraInCanvas : public InjectedMono {
  public:
    CameraHandler* Handler() const { return _cameraHandler.Get(); }

    static void Reflect(engine::reflect::Registrar<InjectCameraInCanvas>& r);

  private:
    engine::Ref<CameraHandler> _cameraHandler;
};

}  // namespace framework
