#pragma once
// A reference picture for the level designer, hidden at creation and shown
// on demand (ShowUV / EndUVView, for buttons of the scene).
#include "engine/core/Behaviour.h"
#include "engine/core/Entity.h"
#include "engine/reflect/Reflect.h"

namespace pose_v1 {

class ScreenshotReferenceUV : public engine::Behaviour {
  public:
    engine::Ref<engine::Entity> uvReference;

    void Awake() override;
    void ShowUV();
    void EndUVView();

    static void Reflect(engine::reflect::Registrar<ScreenshotReferenceUV>& r);
};

}  // namespace pose_v1
