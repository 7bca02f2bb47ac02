/*
 * Keeps one handler list per signal type and walks it synchronously on Fire. Every subscription
 * ends in Add, and every lookup that must not create a list goes through FindList. The walking
 * count ties the rest together: while it is above zero, Add, UnSub and Clear leave the size of
 * entries alone, and Settle applies the postponed changes once it returns to zero.
 */
#include "framework/signals/SignalBus.h"

#include <algorithm>
#include <exception>

#include "engine/core/Guard.h"
#include "engine/core/Log.h"

namespace framework {

SignalBus::SignalBus() : engine::Object("SignalBus") {}

SignalBus::~SignalBus() = default;

SignalBus::HandlerList& SignalBus::GetList(const std::type_info& type) {
    // Creates the list on the first subscription to a type. The address map is not touched here;
    // FindList fills it on the first lookup.
    std::unique_ptr<HandlerList>& slot = _dictionary[std::type_index(type)];
    if (!slot)
        slot = std::make_unique<HandlerList>();
    return *slot;
}

SignalBus::HandlerList* SignalBus::FindList(const std::type_info& type) const {
    if (auto fast = _byAddress.find(&type); fast != _byAddress.end())
        return fast->second;
    auto it = _dictionary.find(std::type_index(type));
    // A miss is not remembered: a later Sub may create the list, and a cached null would hide it
    // from Fire.
    if (it == _dictionary.end())
        return nullptr;
    _byAddress.emplace(&type, it->second.get());
    return it->second.get();
}

SignalBus& SignalBus::Add(const std::type_info& type, ActualPointerToMethod handler) {
    HandlerList& list = GetList(type);
    // Growing entries during a walk could reallocate it and destroy the very handler that is
    // running.
    if (list.walking > 0) {
        list.joining.push_back(Entry{std::move(handler)});
    } else {
        list.entries.push_back(Entry{std::move(handler)});
    }
    return *this;
}

SignalBus& SignalBus::AddCode(const engine::Object* target, const std::type_info& type,
                              ActualPointerToMethod::Call call) {
    return Add(type, ActualPointerToMethod(target, type, std::move(call)));
}

SignalBus& SignalBus::Sub(const std::type_info& type, engine::Object* obj,
                          const engine::reflect::HandlerInfo* info) {
    return Add(type, ActualPointerToMethod(obj, info, type));
}

SignalBus& SignalBus::UnSub(const std::type_info& type, const engine::Object* obj,
                            const engine::reflect::HandlerInfo* info) {
    HandlerList* list = FindList(type);
    if (!list)
        return *this;
    // No walk ever indexes joining, so a waiting subscription can be erased at once, even in the
    // middle of a dispatch.
    std::erase_if(list->joining, [&](const Entry& e) { return e.handler.IsSame(obj, info); });
    if (list->walking > 0) {
        // The running walk indexes `entries`: mark now, erase when it returns.
        for (Entry& e : list->entries) {
            if (!e.removed && e.handler.IsSame(obj, info)) {
                e.removed = true;
                list->hasRemoved = true;
            }
        }
    } else {
        std::erase_if(list->entries, [&](const Entry& e) { return e.handler.IsSame(obj, info); });
    }
    return *this;
}

void SignalBus::Clear() {
    // Dropped first, since its raw pointers would dangle once the lists are erased. Lists that
    // survive below are learnt again on the next lookup.
    _byAddress.clear();
    for (auto it = _dictionary.begin(); it != _dictionary.end();) {
        HandlerList& list = *it->second;
        // A list being walked must stay allocated: Dispatch still holds a pointer to it and lowers
        // its count afterwards. Its entries are marked, and Settle erases them.
        if (list.walking > 0) {
            for (Entry& e : list.entries)
                e.removed = true;
            list.hasRemoved = !list.entries.empty();
            list.joining.clear();
            ++it;
        } else {
            it = _dictionary.erase(it);
        }
    }
}

size_t SignalBus::HandlerCount(const std::type_info& type) const {
    const HandlerList* list = FindList(type);
    if (!list)
        return 0;
    // With three entries, one of them marked, and two waiting in joining, the result is 2 + 2 = 4.
    // A handler with a destroyed target counts until a dispatch drops it.
    const auto live =
        std::count_if(list->entries.begin(), list->entries.end(), [](const Entry& e) { return !e.removed; });
    return static_cast<size_t>(live) + list->joining.size();
}

void SignalBus::Dispatch(const std::type_info& type, const void* data) {
    HandlerList* list = FindList(type);
    if (!list)
        return;
    ++list->walking;
    // `entries` neither grows nor shrinks while walked (new handlers wait in
    // `joining`, removals only mark), so indices and references stay valid
    // across the handlers' own calls into the bus.
    const size_t count = list->entries.size();
    for (size_t i = 0; i < count; ++i) {
        Entry& entry = list->entries[i];
        // Tested at each step, not once before the loop, because an earlier handler in this walk
        // may have unsubscribed this one.
        if (entry.removed)
            continue;
        if (entry.handler.TargetGone()) {
            entry.removed = true;
            list->hasRemoved = true;
            continue;
        }
        // The guard keeps a handler's exception inside the loop, so the remaining handlers run and
        // the count below is still lowered.
        engine::Guard([&] { entry.handler.Invoke(data); },
                      [&] { return fmt::format("Signal handler {} failed", entry.handler.Describe()); });
    }
    // A nested Fire of the same type raises the count to 2 and leaves it at 1, so only the
    // outermost walk changes the list.
    if (--list->walking == 0)
        Settle(*list);
}

void SignalBus::Settle(HandlerList& list) {
    if (list.hasRemoved) {
        // Erasing comes before appending and keeps the order: A, B (marked), C with D waiting
        // becomes A, C, D.
        std::erase_if(list.entries, [](const Entry& e) { return e.removed; });
        list.hasRemoved = false;
    }
    if (!list.joining.empty()) {
        for (Entry& e : list.joining)
            list.entries.push_back(std::move(e));
        list.joining.clear();
    }
}

}  // namespace framework
