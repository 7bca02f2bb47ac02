#pragma once
// The key slots of the rewards step, in order: lights the first n of them
// with the open-key picture. Slots past n keep whatever they show, so a
// second call with a smaller count darkens nothing.
#include <vector>

#include "engine/render/Sprite.h"
#include "framework/di/InjectedMono.h"
#include "pose_v1/KeyElement.h"

namespace pose_v1 {

class KeyScoreHandler : public framework::InjectedMono {
  public:
    // Lights slots 0 .. numberOfKeys - 1, bounded by the slots there are; a
    // count of 0 or less lights none. A slot without an image is skipped.
    void OpenKeys(int numberOfKeys);

    const std::vector<engine::Ref<KeyElement>>& AllKeys() const { return allKeys; }
    engine::Sprite* OpenKey() const { return openKey.Get(); }

    static void Reflect(engine::reflect::Registrar<KeyScoreHandler>& r);

  private:
    engine::Ref<engine::Sprite> openKey;
    std::vector<engine::Ref<KeyElement>> allKeys;
};

}  // namespace pose_v1
