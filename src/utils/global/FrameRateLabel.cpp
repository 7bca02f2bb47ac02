/*
 * Gathers per-frame rates in Update and, once a window's time is used up, has EndWindow publish
 * their mean, adjust the long-running figures and clear the sums. Start must run first, since it
 * finds the label and sets the first window's length.
 */
#include "utils/global/FrameRateLabel.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Entity.h"
#include "engine/core/Time.h"

LIMBER_REFLECT_CLASS(FrameRateLabel, engine::Behaviour);

void FrameRateLabel::Reflect(engine::reflect::Registrar<FrameRateLabel>& r) {
    r.Field("updateInterval", &FrameRateLabel::updateInterval);
    r.Field("showMedian", &FrameRateLabel::showMedian);
    r.Field("medianLearnrate", &FrameRateLabel::medianLearnrate);
}

void FrameRateLabel::ResetMedianAndAverage() {
    median = 0.f;
    average = 0.f;
}

void FrameRateLabel::Start() {
    uguiText = GetComponent<engine::Text>();
    timeleft = updateInterval;
}

void FrameRateLabel::Update() {
    const float dt = engine::Time::DeltaTime();
    // Written as a negation so that a NaN delta is skipped too.
    if (!(dt > 0.f))
        return;
    timeleft -= dt;
    accum += engine::Time::TimeScale() / dt;
    ++frames;
    if (timeleft <= 0.f)
        EndWindow();
}

void FrameRateLabel::EndWindow() {
    currentFPS = accum / static_cast<float>(frames);
    average += (std::fabs(currentFPS) - average) * 0.1f;
    const float gap = currentFPS - median;
    // Uses the average just updated above. With average 60 and rate 0.05 the step is at most 3, so
    // a median of 50 moves to 53 towards 60, and one at 59 stops at 60.
    median += engine::math::Sign(gap) * std::min(average * medianLearnrate, std::fabs(gap));
    const float shown = showMedian ? median : currentFPS;
    if (uguiText)
        uguiText->SetText(fmt::format("{:.2f} FPS ({:.1f} ms)", shown, 1000.f / shown));
    accum = 0.f;
    frames = 0;
    timeleft = updateInterval;
}
