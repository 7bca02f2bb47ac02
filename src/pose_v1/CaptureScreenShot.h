#pragma once
// A marker kept for scenes that name it; it has no behaviour.
#include "engine/core/Behaviour.h"
#include "engine/reflect/Reflect.h"

namespace pose_v1 {

class CaptureScreenShot : public engine::Behaviour {
  public:
    static void Reflect(engine::reflect::Registrar<CaptureScreenShot>& r);
};

}  // namespace pose_v1
