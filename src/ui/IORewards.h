#pragma once
namespace ui {

// The level's rewards source: the amount the finish flow shows and credits
// when one is registered with FinishLevelHandler::Initialize. Implementers
// are scene components; the flow reads them only while they live.
class IORewards {
  public:
    virtual ~IORewards() = default;
    virtual int GetReward() const = 0;
    virtual void SetReward(int reward) = 0;
};

}  // namespace ui
