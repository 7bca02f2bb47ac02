#pragma once
// Adverts through the ad-mediation and publisher SDKs. The account values
// (mediation key, ad-unit ids) are read from the SDK settings when used,
// never held in code.
//
// At most one rewarded result is pending: a new ShowReward replaces the
// waiting callback, and the first result (reward or display failure) goes
// to whichever callback waits at that moment, then asks for the next advert.
#include <functional>
#include <memory>
#include <string>

#include "engine/sdk/ShowAdRequest.h"
#include "monetization/IAdsProvider.h"

namespace monetization {

class BrelmAdsProvider : public IAdsProvider {
  public:
    BrelmAdsProvider() = default;
    BrelmAdsProvider(const BrelmAdsProvider&) = delete;
    BrelmAdsProvider& operator=(const BrelmAdsProvider&) = delete;

    void Init() override;
    bool IsAvailable() override;
    void ShowReward(const std::string& placement, int level, std::function<void(bool)> onFinish) override;
    void ShowInter(const std::string& placement, int level) override;

    bool HasPendingReward() const { return static_cast<bool>(_onFinishReward); }

  private:
    void ReceivedReward(const std::string& adUnitId, const engine::sdk::MediationReward& reward);
    void FailedToDisplay(const std::string& adUnitId, int errorCode);
    void Finish(bool success);

    std::function<void(bool)> _onFinishReward;
    // The SDK's requests outlive no provider: their handlers hold this weakly.
    std::shared_ptr<BrelmAdsProvider*> _self = std::make_shared<BrelmAdsProvider*>(this);
};

}  // namespace monetization
