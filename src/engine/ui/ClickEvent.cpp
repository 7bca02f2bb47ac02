/*
 * Keeps listeners under ids and, on a click, runs the persistent calls and then the listeners.
 */
#include "engine/ui/ClickEvent.h"

#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/reflect/TypeRegistry.h"

namespace engine {

int ClickEvent::AddListener(Action action) {
    // Ids only count up, even after RemoveAllListeners, so an old id cannot remove a newer
    // listener.
    const int id = nextId_++;
    listeners_.push_back({id, std::move(action)});
    return id;
}

void ClickEvent::RemoveListener(int id) {
    std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
}

void ClickEvent::RemoveAllListeners() {
    listeners_.clear();
}

void ClickEvent::Invoke(const Object* source) const {
    // Copies: a call may change the button's calls or listeners.
    const std::vector<PersistentCall> persistent = calls;
    for (const PersistentCall& call : persistent)
        InvokePersistentCall(call, source);
    // Copied after the persistent calls, so a listener they add runs in this same click.
    const std::vector<Listener> listeners = listeners_;
    for (const Listener& l : listeners)
        GuardedCall("Button listener", source, [&] { l.action.Invoke(); });
}

}  // namespace engine
