/*
 * Measures the frame rate over windows of updateInterval and writes it to a text component found
 * in Start. Update sums the rates of single frames until the window's time runs out; EndWindow
 * then divides by the frame count, moves the average and median, and opens the next window.
 */
#include "utils/global/FPSDisplay.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Entity.h"
#include "engine/core/Time.h"

LIMBER_REFLECT_CLASS(FPSDisplay, engine::Behaviour);

void FPSDisplay::Reflect(engine::reflect::Registrar<FPSDisplay>& r) {
    r.Field("updateInterval", &FPSDisplay::updateInterval);
    r.Field("showMedian", &FPSDisplay::showMedian);
    r.Field("medianLearnrate", &FPSDisplay::medianLearnrate);
}

void FPSDisplay::ResetMedianAndAverage() {
    median = 0.f;
    average = 0.f;
}

void FPSDisplay::Start() {
    uguiText = GetComponent<engine::Text>();
    timeleft = updateInterval;
}

void FPSDisplay::Update() {
    const float dt = engine::Time::DeltaTime();
    if (!(dt > 0.f))
        return;
    timeleft -= dt;
    accum += engine::Time::TimeScale() / dt;
    ++frames;
    if (timeleft <= 0.f)
        EndWindow();
}

void FPSDisplay::EndWindow() {
    currentFPS = accum / static_cast<float>(frames);
    // Closes a tenth of the gap per window: an average of 50 and a rate of 60 give 51.
    average += (std::fabs(currentFPS) - average) * 0.1f;
    const float gap = currentFPS - median;
    median += engine::math::Sign(gap) * std::min(average * medianLearnrate, std::fabs(gap));
    const float shown = showMedian ? median : currentFPS;
    if (uguiText)
        uguiText->SetText(fmt::format("{:.2f} FPS ({:.1f} ms)", shown, 1000.f / shown));
    accum = 0.f;
    frames = 0;
    timeleft = updateInterval;
}
