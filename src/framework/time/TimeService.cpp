/*
 * Walks a vector of updater pointers it does not own, in registration order, lending each the same
 * local step by reference.
 */
#include "framework/time/TimeService.h"

#include <algorithm>

namespace framework {

void TimeService::Register(IUpdater* obj) {
    _list.push_back(obj);
}

void TimeService::UnRegister(IUpdater* obj) {
    auto it = std::find(_list.begin(), _list.end(), obj);
    if (it != _list.end())
        _list.erase(it);
}

void TimeService::UpdateFromMono(float deltaTime) {
    float step = deltaTime;
    // Indexing stays valid when an updater registers another and the vector reallocates.
    for (size_t i = 0; i < _list.size(); ++i)
        _list[i]->OnUpdate(step);
}

}  // namespace framework
