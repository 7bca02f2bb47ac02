#pragma once
// Sample: a mover that receives the input system through the `In` mark.
#include "framework/di/InjectedMono.h"
#include "framework/samples/InputSystem.h"

namespace framework::samples {

class PlayerController : public InjectedMono {
  public:
    void Update() override;

    static void Reflect(engine::reflect::Registrar<PlayerController>& r);

  private:
    engine::Ref<InputSystem> _inputSystem;
};

}  // namespace framework::samples
