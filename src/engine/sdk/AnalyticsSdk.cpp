/*
 * Journals each analytics call under "game_analytics". An event carries the current initialized_
 * flag as "accepted", so Initialize has to come first for it to count.
 */
#include "engine/sdk/AnalyticsSdk.h"

namespace engine::sdk {

void AnalyticsSdk::Initialize() {
    initialized_ = true;
    journal_.Record("game_analytics", "Initialize");
}

void AnalyticsSdk::AddProgressionEvent(ProgressionStatus status, const std::string& progression) {
    journal_.Record("game_analytics", "AddProgressionEvent",
                    {{"status", ToString(status)}, {"progression", progression}, {"accepted", initialized_}});
}

void AnalyticsSdk::AddDesignEvent(const std::string& eventName) {
    journal_.Record("game_analytics", "AddDesignEvent",
                    {{"eventName", eventName}, {"accepted", initialized_}});
}

const char* ToString(ProgressionStatus status) {
    switch (status) {
        case ProgressionStatus::Start:
            return "Start";
        case ProgressionStatus::Complete:
            return "Complete";
        case ProgressionStatus::Fail:
            return "Fail";
    }
    // Reached only by a value outside the three enumerators, such as one from a cast; the function
    // must still return a string.
    return "Start";
}

}  // namespace engine::sdk
