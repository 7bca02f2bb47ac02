#pragma once
// Sample: the same input published as a signal. Every frame in which any key
// or mouse button is held, it fires InputSignalData with the four movement
// keys; nothing in frames with nothing held.
#include "framework/di/InjectedMono.h"

namespace framework::samples {

class InputSignalSystem : public InjectedMono {
  public:
    void Update() override;

    static void Reflect(engine::reflect::Registrar<InputSignalSystem>& r);
};

}  // namespace framework::samples
