#pragma once
// Sample: reads the input system and moves the scene's PlayerSingle, both
// received through `In` marks.
#include "framework/di/InjectedMono.h"
#include "framework/samples/InputSystem.h"
#include "framework/samples/PlayerSingle.h"

namespace framework::samples {

class PlayerMoveController : public InjectedMono {
  public:
    void Update() override;

    static void Reflect(engine::reflect::Registrar<PlayerMoveController>& r);

  private:
    engine::Ref<InputSystem> _inputSystem;
    engine::Ref<PlayerSingle> _player;
};

}  // namespace framework::samples
