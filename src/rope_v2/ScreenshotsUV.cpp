#include "rope_v2/ScreenshotsUV.h"

namespace rope_v2 {

LIMBER_REFLECT_CLASS(ScreenshotsUV, framework::InjectedMono);

void ScreenshotsUV::Reflect(engine::reflect::Registrar<ScreenshotsUV>& r) {
    r.Field("borderObject", &ScreenshotsUV::borderObject);
    r.Field("spriteRenderer", &ScreenshotsUV::spriteRenderer);
    r.Field("spriteImage", &ScreenshotsUV::spriteImage);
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
    if (spriteRenderer)
        spriteRenderer->SetSprite(spriteImage.Get());
    ShowUV();
}

}  // namespace rope_v2
