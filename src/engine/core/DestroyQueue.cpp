/*
 * Queues each object with its shared liveness flag, which can still be read after the object has
 * gone.
 */
#include "engine/core/DestroyQueue.h"

namespace engine {

void DestroyQueue::Push(Object* object) {
    pending_.push_back({object, object->LivenessFlag()});
}

std::vector<DestroyQueue::Entry> DestroyQueue::Take() {
    std::vector<Entry> out;
    out.swap(pending_);
    return out;
}

}  // namespace engine
