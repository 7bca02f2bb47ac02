#include "framework/di/InjectCameraInCanvas.h"

namespace framework {

LIMBER_REFLECT_CLASS(InjectCameraInCanvas, framework::InjectedMono);

void InjectCameraInCanvas::Reflect(engine::reflect::Registrar<InjectCameraInCanvas>& r) {
    r.In("_cameraHandler", &InjectCameraInCanvas::_cameraHandler);
}

}  // namespace framework
