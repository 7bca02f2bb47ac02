#pragma once
namespace ui {

// Marks the level's rewards step (keys and bonus levels). Its presence in
// the scene is what the finish flow tests before tripling an advert-paid
// reward.
class IRewardsHandler {
  public:
    virtual ~IRewardsHandler() = default;
};

}  // namespace ui
