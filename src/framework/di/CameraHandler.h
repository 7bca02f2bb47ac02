#pragma once
// The scene's camera holder, offered to `In` marks wherever it stands (a
// SingleMono). Its `Camera` field (mark Get: the camera on its own entity)
// joins once the engine's renderer provides a camera component.
#include "framework/di/SingleMono.h"

namespace framework {

class CameraHandler : public SingleMono {
  public:
    static void Reflect(engine::reflect::Registrar<CameraHandler>& r);
};

}  // namespace framework
