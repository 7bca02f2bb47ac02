#pragma once
// The framed picture of the target pose shown while the player works: the
// frame (`borderObject`) with an image inside. Hidden from the start-up step
// until the level shows it. The first pose shows the image's own picture;
// each later one the next entry of `followingImages`, so a level of three
// poses does not show its second pose's picture for the third. Without
// such an entry (a level that lists none) a pose shows `spriteImage`.
#include <vector>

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
    std::vector<engine::Ref<engine::Sprite>> followingImages;

    void ShowUV();
    void UnShowUV();
    // The picture of the following pose, shown.
    void ChangeCurrentSilhouette();

    static void Reflect(engine::reflect::Registrar<ScreenshotsUV>& r);

  protected:
    void OnSyncStart() override;

  private:
    // Calls of ChangeCurrentSilhouette so far: the next entry of
    // `followingImages` to show.
    size_t _changes = 0;
};

}  // namespace rope_v2
