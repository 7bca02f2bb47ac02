#include "framework/di/InjectCameraInCanvas.h"

namespace framework {

LIMBER_REFLECT_CLASS(InjectCameraInCanvas, framework::InjectedMono);

void InjectCameraInCanvas::Reflect(engine::reflect::Registrar<InjectCameraInCanvas>& r) {
    r.In("_cameraHandler", &InjectCameraInCanvas::_cameraHandler);
    r.Get("_canvas", &InjectCameraInCanvas::_canvas);
}

void InjectCameraInCanvas::OnSyncStart() {
    // The scene must carry both; a missing one is an authoring fault, and
    // the canvas keeps drawing as it did.
    engine::Canvas* canvas = _canvas.Get();
    CameraHandler* handler = _cameraHandler.Get();
    if (canvas && handler)
        canvas->SetWorldCamera(handler->Camera.Get());
}

}  // namespace framework
