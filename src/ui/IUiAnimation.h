#pragma once
namespace ui {

// The reward animation a level may play when the player collects: the
// finish flow starts it and waits its time before moving on.
class IUiAnimation {
  public:
    virtual ~IUiAnimation() = default;
    virtual void PlayAnimation() = 0;
    // Seconds of game time the flow waits after starting the animation.
    virtual float ReturnWaitingTime() = 0;
};

}  // namespace ui
