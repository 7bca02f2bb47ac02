/*
 * Swaps the open-key picture into the leading key slots, leaving the others alone.
 */
#include "pose_v1/KeyScoreHandler.h"

#include <algorithm>

namespace pose_v1 {

LIMBER_REFLECT_CLASS(KeyScoreHandler, framework::InjectedMono);

void KeyScoreHandler::Reflect(engine::reflect::Registrar<KeyScoreHandler>& r) {
    r.Field("openKey", &KeyScoreHandler::openKey);
    r.Field("allKeys", &KeyScoreHandler::allKeys);
}

void KeyScoreHandler::OpenKeys(int numberOfKeys) {
    // Keeps the loop inside the list: with 3 slots, 5 becomes 3 and -1 becomes 0.
    const int count = std::clamp(numberOfKeys, 0, static_cast<int>(allKeys.size()));
    for (int i = 0; i < count; ++i) {
        KeyElement* key = allKeys[static_cast<size_t>(i)].Get();
        if (key && key->currentImage)
            key->currentImage->SetSprite(openKey.Get());
    }
}

}  // namespace pose_v1
