#pragma once
// A request to show one advert through the publisher SDK: the level and the
// placement it is shown for, and the two result events of a rewarded advert.
// The publisher keeps the request alive while its advert shows, so the
// handlers may be attached before or after the show call.
#include <functional>
#include <string>
#include <vector>

namespace engine::sdk {

// The mediation SDK's reward record.
struct MediationReward {
    std::string label;
    int amount = 0;
};

class ShowAdRequest {
  public:
    using RewardHandler = std::function<void(const std::string& adUnitId, const MediationReward& reward)>;
    using FailureHandler = std::function<void(const std::string& adUnitId, int errorCode)>;

    void SetLevel(int level) { level_ = level; }
    void SetPlacement(std::string placement) { placement_ = std::move(placement); }
    int Level() const { return level_; }
    const std::string& Placement() const { return placement_; }

    void AddReceivedRewardHandler(RewardHandler handler) { onReward_.push_back(std::move(handler)); }
    void AddFailedToDisplayHandler(FailureHandler handler) { onFailure_.push_back(std::move(handler)); }

    // Raised by the publisher SDK. A throwing handler is logged and the
    // others still run.
    void RaiseReceivedReward(const std::string& adUnitId, const MediationReward& reward) const;
    void RaiseFailedToDisplay(const std::string& adUnitId, int errorCode) const;

  private:
    int level_ = 0;
    std::string placement_;
    std::vector<RewardHandler> onReward_;
    std::vector<FailureHandler> onFailure_;
};

}  // namespace engine::sdk
