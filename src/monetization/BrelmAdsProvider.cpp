/*
 * Shows rewarded and interstitial adverts: Init starts the mediation SDK and requests its ad
 * units, while showing goes through the publisher SDK. ShowReward stores the caller's callback and
 * sends off a request with two handlers, one for the reward and one for a display failure. Both
 * handlers end in Finish, which settles the callback and loads the next rewarded advert. Neither
 * show method asks IsAvailable; that is left to the caller.
 */
#include "monetization/BrelmAdsProvider.h"

#include "engine/core/Runtime.h"
#include "engine/sdk/Sdks.h"

namespace monetization {

void BrelmAdsProvider::Init() {
    auto& sdks = engine::sdk::Sdks::Current();
    auto& mediation = sdks.mediation;
    // When mediation is already running, the key, ad units and banner are left alone, and only the
    // rewarded load below is repeated.
    if (!mediation.IsInitialized()) {
        const auto& account = sdks.settings.account;
        mediation.SetSdkKey(account.mediationSdkKey);
        mediation.Initialize();
        mediation.LoadInterstitial(account.interstitialAdUnitId);
        mediation.LoadRewardedAd(account.rewardedAdUnitId);
        mediation.CreateBanner(account.bannerAdUnitId, engine::sdk::BannerPosition::TopCenter);
        mediation.SetBannerBackgroundColor(account.bannerAdUnitId, engine::Color::Black());
    }
    sdks.publisher.Rewarded().Load(/*requestLoadCallback=*/false);
}

bool BrelmAdsProvider::IsAvailable() {
    auto& sdks = engine::sdk::Sdks::Current();
    return sdks.mediation.IsInitialized() && sdks.publisher.Rewarded().IsReady();
}

void BrelmAdsProvider::ShowReward(const std::string& placement, int level,
                                  std::function<void(bool)> onFinish) {
    _onFinishReward = std::move(onFinish);
    auto request = std::make_shared<engine::sdk::ShowAdRequest>();
    request->SetLevel(level);
    request->SetPlacement(placement);
    // A handler may run after this provider is destroyed. _self dies with the provider, so lock()
    // then returns null and the late result is dropped instead of reaching a dangling pointer.
    std::weak_ptr<BrelmAdsProvider*> weak = _self;
    request->AddReceivedRewardHandler(
        [weak](const std::string& adUnitId, const engine::sdk::MediationReward& reward) {
            if (auto self = weak.lock())
                (*self)->ReceivedReward(adUnitId, reward);
        });
    request->AddFailedToDisplayHandler([weak](const std::string& adUnitId, int errorCode) {
        if (auto self = weak.lock())
            (*self)->FailedToDisplay(adUnitId, errorCode);
    });
    // The level travels in the request.
    engine::sdk::Sdks::Current().publisher.Rewarded().Show(std::move(request), -1);
}

void BrelmAdsProvider::ReceivedReward(const std::string&, const engine::sdk::MediationReward&) {
    Finish(true);
}

void BrelmAdsProvider::FailedToDisplay(const std::string&, int) {
    Finish(false);
}

void BrelmAdsProvider::Finish(bool success) {
    // Taken out before the call: a callback that shows the next advert
    // leaves its own callback pending instead of having it cleared.
    std::function<void(bool)> pending = std::move(_onFinishReward);
    // A moved-from std::function has an unspecified value, so only this assignment guarantees that
    // HasPendingReward turns false.
    _onFinishReward = nullptr;
    // Empty when the caller passed no callback or an earlier result already took it; the next
    // advert is still requested.
    if (pending)
        engine::GuardedCall("Rewarded advert callback", nullptr, [&] { pending(success); });
    engine::sdk::Sdks::Current().publisher.Rewarded().Load(/*requestLoadCallback=*/false);
}

// No handlers are attached, so the caller learns nothing about how the interstitial went.
void BrelmAdsProvider::ShowInter(const std::string& placement, int level) {
    auto request = std::make_shared<engine::sdk::ShowAdRequest>();
    request->SetLevel(level);
    request->SetPlacement(placement);
    engine::sdk::Sdks::Current().publisher.Interstitial().Show(std::move(request), level);
}

}  // namespace monetization
