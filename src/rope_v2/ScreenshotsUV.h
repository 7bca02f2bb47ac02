#pragma once
// The framed picture of the target pose shown while the player works: the
// frame (`borderObject`) with an image inside. Hidden from the start-up step
// until the level shows it; every pose after the first shows `spriteImage`.
#include "engine/core/Entity.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "framework/di/InjectedMono.h"

namespace rope_v2 {

class ScreenshotsUV : public framework::InjectedMono {
  public:
    engine::Ref<engine::Entity> borderObject;
    engine::Ref<engine::Image> spriteRenderer;
    engine::Ref<engine::Sprite> spriteImage;

    void ShowUV();
    void UnShowUV();
    // The picture of the following pose, shown.
    void ChangeCurrentSilhouette();

    static void Reflect(engine::reflect::Registrar<ScreenshotsUV>& r);

  protected:
    void OnSyncStart() override;
};

}  // namespace rope_v2
