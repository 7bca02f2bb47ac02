#pragma once
// Stand-in for the ad-mediation SDK: SDK key, initialisation, loading of
// interstitial and rewarded adverts, banner creation and the shared user
// segment. It shows nothing itself; the publisher SDK shows the adverts.
#include <string>

#include "engine/core/Math.h"
#include "engine/sdk/Journal.h"

namespace engine::sdk {

enum class BannerPosition { TopCenter, BottomCenter };

class Mediation {
  public:
    explicit Mediation(Journal& journal) : journal_(journal) {}

    bool IsInitialized() const { return initialized_; }
    void SetSdkKey(const std::string& key);
    void Initialize();
    // The publisher SDK brings mediation up as part of its own start-up.
    void InitializeFromPublisher();

    void LoadInterstitial(const std::string& adUnitId);
    void LoadRewardedAd(const std::string& adUnitId);
    void CreateBanner(const std::string& adUnitId, BannerPosition position);
    void SetBannerBackgroundColor(const std::string& adUnitId, const Color& color);

    void SetUserSegmentName(const std::string& name);
    const std::string& UserSegmentName() const { return segmentName_; }

  private:
    Journal& journal_;
    bool initialized_ = false;
    bool hasKey_ = false;
    std::string segmentName_;
};

const char* ToString(BannerPosition position);

}  // namespace engine::sdk
