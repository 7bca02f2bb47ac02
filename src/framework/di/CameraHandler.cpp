/*
 * Gives the installer the table by which it fills the camera field.
 */
#include "framework/di/CameraHandler.h"

namespace framework {

LIMBER_REFLECT_CLASS(CameraHandler, framework::SingleMono);

void CameraHandler::Reflect(engine::reflect::Registrar<CameraHandler>& r) {
    r.Get("Camera", &CameraHandler::Camera);
}

}  // namespace framework
