#pragma once

namespace framework {

// Something ticked by a TimeService. The time step is shared by reference
// across one tick: a change made here is what the updaters after this one
// receive in the same tick.
class IUpdater {
  public:
    virtual ~IUpdater() = default;
    virtual void OnUpdate(float& deltaTime) = 0;
};

}  // namespace framework
