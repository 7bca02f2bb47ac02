#pragma once
// Analytics through the social SDK: every level event is sent twice, as a
// credit-spend event and under its own name with the level as the value.
// Not among the handler's default providers.
#include <string>

#include "monetization/IAnalytics.h"

namespace monetization {

class BrelmStudioProviderV2 : public IAnalytics {
  public:
    static constexpr const char* SpentCreditsEvent = "fb_mobile_spent_credits";

    // Initialises the social SDK when it is not yet.
    BrelmStudioProviderV2();

    void CustomEvent(const std::string& id) override;
    void LevelStart(int index) override;
    void LevelFinish(int index) override;
    void FailLevel(int level) override;
    void Restart(int level) override;
    void ShowAd() {}

  private:
    static void LogLevelImp(const std::string& type, int level);
};

}  // namespace monetization
