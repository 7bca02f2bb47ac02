#pragma once
// Base of the game's injected components that move the player on or show
// where they are: the scene's SceneProgression is injected into
// `_sceneProgression` by an ordinary `In` mark. Derived classes register
// with LIMBER_REFLECT_CLASS(Class, bootstrap::ProgressionMono).
#include "engine/core/Object.h"
#include "framework/di/InjectedMono.h"

namespace bootstrap {

class SceneProgression;

class ProgressionMono : public framework::InjectedMono {
  public:
    ~ProgressionMono() override = default;

    static void Reflect(engine::reflect::Registrar<ProgressionMono>& r);

  protected:
    ProgressionMono() = default;

    engine::Ref<SceneProgression> _sceneProgression;
};

}  // namespace bootstrap
