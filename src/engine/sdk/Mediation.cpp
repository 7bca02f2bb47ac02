#include "engine/sdk/Mediation.h"

#include "engine/core/Log.h"

namespace engine::sdk {

void Mediation::SetSdkKey(const std::string& key) {
    hasKey_ = !key.empty();
    journal_.Record("mediation", "SetSdkKey", {{"key", Redacted(key)}});
}

void Mediation::Initialize() {
    // The stand-in comes up without a key so that every advert path can be
    // played on a build without account values; the warning tells a release
    // build that the key setting is missing.
    if (!hasKey_)
        Log::Warning("Ad mediation initialised without an SDK key (account.mediation_sdk_key is empty)");
    initialized_ = true;
    journal_.Record("mediation", "Initialize");
}

void Mediation::InitializeFromPublisher() {
    initialized_ = true;
    journal_.Record("mediation", "Initialize", {{"by", "publisher"}});
}

void Mediation::LoadInterstitial(const std::string& adUnitId) {
    journal_.Record("mediation", "LoadInterstitial", {{"adUnitId", Redacted(adUnitId)}});
}

void Mediation::LoadRewardedAd(const std::string& adUnitId) {
    journal_.Record("mediation", "LoadRewardedAd", {{"adUnitId", Redacted(adUnitId)}});
}

void Mediation::CreateBanner(const std::string& adUnitId, BannerPosition position) {
    journal_.Record("mediation", "CreateBanner",
                    {{"adUnitId", Redacted(adUnitId)}, {"position", ToString(position)}});
}

void Mediation::SetBannerBackgroundColor(const std::string& adUnitId, const Color& color) {
    journal_.Record("mediation", "SetBannerBackgroundColor",
                    {{"adUnitId", Redacted(adUnitId)}, {"color", {color.r, color.g, color.b, color.a}}});
}

void Mediation::SetUserSegmentName(const std::string& name) {
    segmentName_ = name;
    journal_.Record("mediation", "SetUserSegmentName", {{"name", name}});
}

const char* ToString(BannerPosition position) {
    return position == BannerPosition::TopCenter ? "TopCenter" : "BottomCenter";
}

}  // namespace engine::sdk
