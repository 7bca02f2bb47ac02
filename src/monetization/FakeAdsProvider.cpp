/*
 * Calls the reward callback before ShowReward returns; an empty callback is skipped.
 */
#include "monetization/FakeAdsProvider.h"

namespace monetization {

void FakeAdsProvider::ShowReward(const std::string&, int, std::function<void(bool)> onFinish) {
    if (onFinish)
        onFinish(true);
}

}  // namespace monetization
