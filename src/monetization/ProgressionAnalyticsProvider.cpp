/*
 * Reports level events to the game-analytics SDK as progression events, with ProgressionName
 * turning the level into the event's name. Custom ids go out as design events, and no state is
 * held here.
 */
#include "monetization/ProgressionAnalyticsProvider.h"

#include <fmt/format.h>

#include <cstdint>

#include "engine/sdk/Sdks.h"

namespace monetization {

using engine::sdk::ProgressionStatus;

namespace {
engine::sdk::AnalyticsSdk& Analytics() {
    return engine::sdk::Sdks::Current().analyticsSdk;
}
}  // namespace

std::string ProgressionAnalyticsProvider::ProgressionName(int level) {
    const int64_t wide = level;  // the magnitude of INT_MIN does not fit an int
    // The sign is written apart because the width in {:04d} counts it: -7 would come out as -007,
    // while this gives -0007.
    if (wide < 0)
        return fmt::format("-{:04d}", -wide);
    return fmt::format("{:04d}", wide);
}

void ProgressionAnalyticsProvider::CustomEvent(const std::string& id) {
    Analytics().AddDesignEvent(id);
}

void ProgressionAnalyticsProvider::LevelStart(int index) {
    Analytics().AddProgressionEvent(ProgressionStatus::Start, ProgressionName(index));
}

void ProgressionAnalyticsProvider::LevelFinish(int index) {
    Analytics().AddProgressionEvent(ProgressionStatus::Complete, ProgressionName(index));
}

void ProgressionAnalyticsProvider::FailLevel(int level) {
    Analytics().AddProgressionEvent(ProgressionStatus::Fail, ProgressionName(level));
}

// In the progression a restart counts as a fail, so the design event, such as Restart_0007, is
// what tells it from FailLevel.
void ProgressionAnalyticsProvider::Restart(int level) {
    Analytics().AddDesignEvent("Restart_" + ProgressionName(level));
    Analytics().AddProgressionEvent(ProgressionStatus::Fail, ProgressionName(level));
}

}  // namespace monetization
