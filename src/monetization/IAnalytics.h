#pragma once
// One outside analytics service, seen through the four level events and a
// free-form custom event. Implementations translate them into that service's
// calls and throw nothing.
#include <string>

namespace monetization {

class IAnalytics {
  public:
    virtual ~IAnalytics() = default;
    virtual void CustomEvent(const std::string& id) = 0;
    virtual void LevelStart(int index) = 0;
    virtual void LevelFinish(int index) = 0;
    virtual void FailLevel(int level) = 0;
    virtual void Restart(int level) = 0;
};

}  // namespace monetization
