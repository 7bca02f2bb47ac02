/*
 * Switches the frame entity on and off and swaps the sprite inside it. Only a change of silhouette
 * touches the sprite and the counter, and it ends by showing the frame.
 */
#include "rope_v2/ScreenshotsUV.h"

namespace rope_v2 {

LIMBER_REFLECT_CLASS(ScreenshotsUV, framework::InjectedMono);

void ScreenshotsUV::Reflect(engine::reflect::Registrar<ScreenshotsUV>& r) {
    r.Field("borderObject", &ScreenshotsUV::borderObject);
    r.Field("spriteRenderer", &ScreenshotsUV::spriteRenderer);
    r.Field("spriteImage", &ScreenshotsUV::spriteImage);
    r.Field("followingImages", &ScreenshotsUV::followingImages);
}

void ScreenshotsUV::OnSyncStart() {
    UnShowUV();
}

void ScreenshotsUV::ShowUV() {
    if (borderObject)
        borderObject->SetActive(true);
}

void ScreenshotsUV::UnShowUV() {
    if (borderObject)
        borderObject->SetActive(false);
}

void ScreenshotsUV::ChangeCurrentSilhouette() {
    // With two following images, the first two calls show entries 0 and 1; the third gets index 2,
    // out of range, and falls back.
    const size_t next = _changes++;
    engine::Sprite* picture = next < followingImages.size() ? followingImages[next].Get() : nullptr;
    if (spriteRenderer)
        spriteRenderer->SetSprite(picture ? picture : spriteImage.Get());
    ShowUV();
}

}  // namespace rope_v2
