#pragma once
// Sample: a mover that receives the input signal through the `Sub` mark.
#include "framework/di/InjectedMono.h"
#include "framework/samples/InputSignalData.h"

namespace framework::samples {

class PlayerSignalController : public InjectedMono {
  public:
    void OnInputData(InputSignalData obj);

    static void Reflect(engine::reflect::Registrar<PlayerSignalController>& r);
};

}  // namespace framework::samples
