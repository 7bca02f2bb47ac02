#pragma once
// Developer read-out of the frame rate in a text label on the same entity:
// the rate of the last measuring window, or a running median that moves
// towards it by at most average * medianLearnrate per window.
//
// Frames with no game time (the game paused at time scale 0) are not
// counted: their rate would be infinite or undefined and would stay in the
// median and average for good.
#include "engine/core/Behaviour.h"
#include "engine/reflect/Reflect.h"
#include "engine/ui/Text.h"

class FrameRateLabel : public engine::Behaviour {
  public:
    float updateInterval = 0.5f;
    bool showMedian = false;
    float medianLearnrate = 0.05f;

    float CurrentFPS() const { return currentFPS; }
    float FPSMedian() const { return median; }
    float FPSAverage() const { return average; }
    void ResetMedianAndAverage();

    void Start() override;
    void Update() override;

    static void Reflect(engine::reflect::Registrar<FrameRateLabel>& r);

  private:
    void EndWindow();

    float accum = 0.f;
    int frames = 0;
    float timeleft = 0.f;
    float currentFPS = 0.f;
    float median = 0.f;
    float average = 0.f;
    engine::Ref<engine::Text> uguiText;
};
