#pragma once
// A pooled object as the pools hold it. Pools live for the whole run while
// pooled components die with their scene; an entry remembers the liveness
// of an engine Object so that a pool drops a destroyed object instead of
// handing out freed memory. Objects that are not engine Objects are the
// caller's to keep alive.
#include <memory>

#include "engine/core/Object.h"

namespace framework {

template <typename T>
struct PoolEntry {
    T* object = nullptr;
    std::shared_ptr<engine::Liveness> liveness;

    explicit PoolEntry(T* obj) : object(obj) {
        if (const auto* engineObject = dynamic_cast<const engine::Object*>(obj))
            liveness = engineObject->LivenessFlag();
    }
    bool Live() const { return !liveness || liveness->alive; }
};

}  // namespace framework
