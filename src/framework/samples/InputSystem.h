#pragma once
// Sample: keyboard input read by a plain component under the system entity,
// where the container offers it to `In` marks. W, S, D and A held set up,
// down, right and left.
#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/reflect/Reflect.h"
#include "framework/samples/InputData.h"

namespace framework::samples {

class InputSystem : public engine::Behaviour {
  public:
    // Made on the component's first frame; null before.
    const samples::InputData* InputData() const { return _inputData.get(); }

    void Start() override;
    void Update() override;

    static void Reflect(engine::reflect::Registrar<InputSystem>& r);

  private:
    std::unique_ptr<samples::InputData> _inputData;
};

}  // namespace framework::samples
