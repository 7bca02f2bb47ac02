#pragma once
// Points the canvas on its own entity at the camera of the scene's
// CameraHandler, once injected: the canvas is then drawn for that camera.
#include "engine/ui/Canvas.h"
#include "framework/di/CameraHandler.h"
#include "framework/di/InjectedMono.h"

namespace framework {

class InjectCameraInCanvas : public InjectedMono {
  public:
    static void Reflect(engine::reflect::Registrar<InjectCameraInCanvas>& r);

  protected:
    void OnSyncStart() override;

  private:
    engine::Ref<CameraHandler> _cameraHandler;
    engine::Ref<engine::Canvas> _canvas;
};

}  // namespace framework
