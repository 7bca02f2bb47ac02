/*
 * Each accessor reads or writes the TimeState of the current Runtime, fetched again on every call,
 * so no time value is kept here. Clock values held as doubles are narrowed to float, except in
 * TimeAsDouble.
 */
#include "engine/core/Time.h"

#include <algorithm>

#include "engine/core/Runtime.h"

namespace engine {
namespace {
TimeState& T() {
    return Runtime::Current().Time();
}
}  // namespace

float Time::DeltaTime() {
    return T().deltaTime;
}
float Time::UnscaledDeltaTime() {
    return T().unscaledDeltaTime;
}
float Time::FixedDeltaTime() {
    return T().fixedDeltaTime;
}
void Time::SetFixedDeltaTime(float seconds) {
    // Zero and negative steps become 0.0001 s, so game time divided by the step stays finite.
    T().fixedDeltaTime = std::max(seconds, 0.0001f);
}
float Time::TimeSinceStart() {
    return static_cast<float>(T().time);
}
double Time::TimeAsDouble() {
    return T().time;
}
float Time::UnscaledTime() {
    return static_cast<float>(T().unscaledTime);
}
float Time::TimeScale() {
    return T().timeScale;
}
void Time::SetTimeScale(float scale) {
    T().timeScale = std::max(scale, 0.f);
}
int64_t Time::FrameCount() {
    return T().frameCount;
}
float Time::FixedInterpolation() {
    return T().fixedInterpolation;
}
int Time::TargetFrameRate() {
    return T().targetFrameRate;
}
void Time::SetTargetFrameRate(int fps) {
    T().targetFrameRate = fps;
}

}  // namespace engine
