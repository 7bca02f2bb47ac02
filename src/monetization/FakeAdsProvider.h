#pragma once
// A provider without outside calls: every rewarded advert is available and
// grants its reward at once; interstitials do nothing.
#include "monetization/IAdsProvider.h"

namespace monetization {

class FakeAdsProvider : public IAdsProvider {
  public:
    void Init() override {}
    bool IsAvailable() override { return true; }
    void ShowReward(const std::string& placement, int level, std::function<void(bool)> onFinish) override;
    void ShowInter(const std::string&, int) override {}
};

}  // namespace monetization
