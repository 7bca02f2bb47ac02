/*
 * Toggles one referenced entity: it is hidden as soon as this component wakes, and the two methods
 * reflected by name show and hide it afterwards.
 */
#include "pose_v1/ScreenshotReferenceUV.h"

namespace pose_v1 {

LIMBER_REFLECT_CLASS(ScreenshotReferenceUV, engine::Behaviour);

void ScreenshotReferenceUV::Reflect(engine::reflect::Registrar<ScreenshotReferenceUV>& r) {
    r.Field("uvReference", &ScreenshotReferenceUV::uvReference);
    r.Method("ShowUV", &ScreenshotReferenceUV::ShowUV);
    r.Method("EndUVView", &ScreenshotReferenceUV::EndUVView);
}

void ScreenshotReferenceUV::Awake() {
    EndUVView();
}

void ScreenshotReferenceUV::ShowUV() {
    // An unset reference turns the call into a no-op.
    if (uvReference)
        uvReference->SetActive(true);
}

void ScreenshotReferenceUV::EndUVView() {
    if (uvReference)
        uvReference->SetActive(false);
}

}  // namespace pose_v1
