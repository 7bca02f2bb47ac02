#pragma once
// Analytics into the engine's log, one line per event (rich-text colour tags
// included, as the log viewer shows them). Not among the handler's default
// providers.
#include "monetization/IAnalytics.h"

namespace monetization {

class LoggerAnalytics : public IAnalytics {
  public:
    void CustomEvent(const std::string& id) override;
    void LevelStart(int index) override;
    void LevelFinish(int index) override;
    void FailLevel(int level) override;
    void Restart(int level) override;
};

}  // namespace monetization
