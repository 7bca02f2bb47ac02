#pragma once
// Objects whose destruction was asked for during the frame. The runtime
// drains it at the end of the frame; until then every queued object stays
// fully usable (and reads as alive), so code running later in the same
// frame never meets a half-destroyed object.
#include <memory>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class DestroyQueue {
  public:
    // The current engine context's queue (throws NoEngineContext outside one).
    static DestroyQueue& Current();

    void Push(Object* object);
    bool Empty() const { return pending_.empty(); }
    size_t Size() const { return pending_.size(); }

    // Hands out the queued objects in request order and empties the queue.
    // Entries whose object already went (destroyed with its owner earlier in
    // the same drain) come back as null.
    struct Entry {
        Object* object;
        std::shared_ptr<Liveness> flag;
        Object* Live() const { return flag && flag->alive ? object : nullptr; }
    };
    std::vector<Entry> Take();
    void Clear() { pending_.clear(); }

  private:
    std::vector<Entry> pending_;
};

}  // namespace engine
