#pragma once
// An advert provider behind AdsSystem. ShowReward reports through onFinish:
// true when the reward was earned, false when the advert failed to display;
// an advert closed without reward reports nothing.
#include <functional>
#include <string>

namespace monetization {

class IAdsProvider {
  public:
    virtual ~IAdsProvider() = default;
    virtual void Init() = 0;
    virtual bool IsAvailable() = 0;
    virtual void ShowReward(const std::string& placement, int level, std::function<void(bool)> onFinish) = 0;
    virtual void ShowInter(const std::string& placement, int level) = 0;
};

}  // namespace monetization
