#pragma once
// Analytics through the game-analytics SDK: progression events named by the
// level number in at least four digits ("0007", "12345").
#include <string>

#include "monetization/IAnalytics.h"

namespace monetization {

class ProgressionAnalyticsProvider : public IAnalytics {
  public:
    // Zero-padded to four digits; a minus sign goes before the padding.
    static std::string ProgressionName(int level);

    void CustomEvent(const std::string& id) override;
    void LevelStart(int index) override;
    void LevelFinish(int index) override;
    void FailLevel(int level) override;
    void Restart(int level) override;
};

}  // namespace monetization
