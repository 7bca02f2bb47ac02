#pragma once
// Ticks a list of updaters with one shared, changeable time step.
#include <vector>

#include "framework/time/IUpdater.h"

namespace framework {

class TimeService {
  public:
    // Appends; the same updater may stand in the list more than once.
    void Register(IUpdater* obj);
    // Removes the first occurrence, if any.
    void UnRegister(IUpdater* obj);
    // One tick. The list length is read again before every step, so an
    // updater registered during the tick is ticked in it, and removing one
    // during the tick passes over the updater directly after it.
    void UpdateFromMono(float deltaTime);

    const std::vector<IUpdater*>& Updaters() const { return _list; }

  private:
    std::vector<IUpdater*> _list;
};

}  // namespace framework
