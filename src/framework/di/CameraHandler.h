#pragma once
// The scene's camera holder, offered to `In` marks wherever it stands (a
// SingleMono). Its entity must carry the camera.
#include "engine/render/Camera.h"
#include "framework/di/SingleMono.h"

namespace framework {

class CameraHandler : public SingleMono {
  public:
    // Mark Get: the camera on its own entity.
    engine::Ref<engine::Camera> Camera;

    static void Reflect(engine::reflect::Registrar<CameraHandler>& r);
};

}  // namespace framework
