/*
 * Passes an advert's result to the handlers attached to its request, in the order they were added,
 * each inside its own guarded call.
 */
#include "engine/sdk/ShowAdRequest.h"

#include "engine/core/Runtime.h"

namespace engine::sdk {

void ShowAdRequest::RaiseReceivedReward(const std::string& adUnitId, const MediationReward& reward) const {
    // Copied: a handler may add handlers to this request.
    const std::vector<RewardHandler> handlers = onReward_;
    for (const RewardHandler& h : handlers) {
        if (h)
            GuardedCall("received-reward handler", nullptr, [&] { h(adUnitId, reward); });
    }
}

void ShowAdRequest::RaiseFailedToDisplay(const std::string& adUnitId, int errorCode) const {
    const std::vector<FailureHandler> handlers = onFailure_;
    for (const FailureHandler& h : handlers) {
        // Calling an empty std::function throws, so one that was added is passed over instead.
        if (h)
            GuardedCall("failed-to-display handler", nullptr, [&] { h(adUnitId, errorCode); });
    }
}

}  // namespace engine::sdk
