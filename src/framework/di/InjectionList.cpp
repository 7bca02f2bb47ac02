#include "framework/di/InjectionList.h"

namespace framework {

size_t InjectionList::Walk(const std::type_info& type, size_t from) const {
    for (size_t i = from; i < _objects.size(); ++i) {
        const engine::Object* candidate = _objects[i].Get();
        if (candidate && typeid(*candidate) == type)
            return i;
    }
    return kNone;
}

engine::Object* InjectionList::FirstOfExactly(const std::type_info& type) const {
    for (Found& found : _found) {
        if (found.type != &type)
            continue;
        if (found.index == kNone)
            return nullptr;
        if (engine::Object* live = _objects[found.index].Get())
            return live;
        // Destroyed since: the next match, if any, after it.
        found.index = Walk(type, found.index + 1);
        return found.index == kNone ? nullptr : _objects[found.index].Get();
    }
    const size_t index = Walk(type, 0);
    _found.push_back({&type, index});
    return index == kNone ? nullptr : _objects[index].Get();
}

}  // namespace framework
