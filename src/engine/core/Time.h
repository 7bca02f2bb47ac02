#pragma once
// Game time of the running frame. Valid from the first frame on; inside a
// fixed step, DeltaTime() is the fixed delta.
#include <cstdint>

namespace engine {

struct TimeState {
    float deltaTime = 0.f;          // scaled, clamped to maxDeltaTime * timeScale
    float unscaledDeltaTime = 0.f;  // clamped to maxDeltaTime
    double time = 0.0;              // scaled seconds since the run began
    double unscaledTime = 0.0;
    double fixedTime = 0.0;
    float fixedDeltaTime = 0.02f;
    float timeScale = 1.f;
    float maxDeltaTime = 1.f / 3.f;
    int64_t frameCount = 0;  // the first frame is 1
    // A window waits out the rest of each frame at this rate; headless runs
    // ignore it. 60 unless a scene asks otherwise, so no scene spins a core.
    int targetFrameRate = 60;
    bool inFixedStep = false;
    // How far game time has moved past the last fixed step, as a fraction of
    // fixedDeltaTime in [0, 1): renderers blend fixed-step state between the
    // last two steps by it. Valid from the end of a frame's fixed steps until
    // the next frame's; 0 before the first frame.
    float fixedInterpolation = 0.f;
};

class Time {
  public:
    static float DeltaTime();
    static float UnscaledDeltaTime();
    static float FixedDeltaTime();
    static void SetFixedDeltaTime(float seconds);
    static float TimeSinceStart();  // scaled
    static double TimeAsDouble();
    static float UnscaledTime();
    static float TimeScale();
    static void SetTimeScale(float scale);  // negative values clamp to 0
    static int64_t FrameCount();
    static float FixedInterpolation();
    static int TargetFrameRate();
    static void SetTargetFrameRate(int fps);  // -1: as fast as the host goes
};

}  // namespace engine
