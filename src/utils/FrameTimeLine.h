#pragma once
// Developer read-out of the frame time, smoothed over about ten frames of
// real (unscaled) time, drawn as a dark blue line along the top of the
// screen, two hundredths of the screen high. It draws on an overlay of its
// own and never takes pointer presses.
#include "engine/core/Behaviour.h"
#include "engine/reflect/Reflect.h"
#include "engine/ui/Text.h"

namespace utils {

class FrameTimeLine : public engine::Behaviour {
  public:
    float deltaTime = 0.f;

    // "16.7 ms (60 fps)".
    std::string Label() const;

    void Start() override;
    void Update() override;
    void LateUpdate() override;

    static void Reflect(engine::reflect::Registrar<FrameTimeLine>& r);

  private:
    engine::Ref<engine::Text> _label;
};

}  // namespace utils
