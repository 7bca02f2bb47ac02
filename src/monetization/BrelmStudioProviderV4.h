#pragma once
// Analytics through the publisher SDK. Counts level starts since the last
// completed level in the preferences store ("Attempt"); the count is kept,
// not sent.
#include "monetization/IAnalytics.h"

namespace monetization {

class BrelmStudioProviderV4 : public IAnalytics {
  public:
    static constexpr const char* AttemptKey = "Attempt";
    static int Attempt();
    static void SetAttempt(int value);

    void CustomEvent(const std::string& id) override;
    void LevelStart(int index) override;
    void LevelFinish(int index) override;
    void FailLevel(int level) override;
    void Restart(int level) override;
};

}  // namespace monetization
