#pragma once
// One key slot of the finish panel's rewards step: the picture that shows
// the slot, lit or not.
#include "engine/core/Behaviour.h"
#include "engine/reflect/Reflect.h"
#include "engine/ui/Image.h"

namespace pose_v1 {

class KeyElement : public engine::Behaviour {
  public:
    engine::Ref<engine::Image> currentImage;

    static void Reflect(engine::reflect::Registrar<KeyElement>& r);
};

}  // namespace pose_v1
