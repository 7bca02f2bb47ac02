#pragma once
// The scene's typed publish/subscribe bus. A signal is a value struct
// deriving from ISignal; Fire<T> calls every handler subscribed under exactly
// T (never a base or interface of it), in subscription order, synchronously
// on the caller's stack, each with its own copy. A handler that throws is
// logged as an error naming it and the signal, and the walk goes on.
//
// Changes while a type is being dispatched (a handler subscribing or
// unsubscribing under the type that is running, directly or from a nested
// Fire):
//   - a handler subscribed during the dispatch is not called by it; it joins
//     the list, at its end, when the outermost dispatch of that type returns,
//     so the first Fire to reach it is one that starts after that;
//   - a handler unsubscribed during the dispatch is not called from that
//     moment on, also not later in the running walk or in nested Fires;
//   - Clear during a dispatch stops the walk's remaining handlers the same
//     way.
// Every handler still in the list is therefore called at most once per Fire,
// and a handler may subscribe or unsubscribe anything without invalidating
// the walk.
//
// Handlers whose target has been destroyed are never called and are dropped
// from their list after the next dispatch that meets them.
//
// The bus is an engine Object so that the container's injection list can
// hold it beside components. Main thread only.
#include <functional>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/core/Object.h"
#include "engine/reflect/TypeRegistry.h"
#include "framework/signals/ActualPointerToMethod.h"
#include "framework/signals/ISignal.h"

namespace framework {

template <typename T>
concept Signal = std::is_base_of_v<ISignal, T> && std::is_copy_constructible_v<T>;

class SignalBus final : public engine::Object {
  public:
    SignalBus();
    ~SignalBus() override;

    // Typed subscription of a member function of `target`; the signal type
    // is the method's parameter type unless given explicitly. The handler
    // lives until Clear or the bus goes, and is skipped once `target` is
    // destroyed.
    template <typename T = void, typename C, typename P>
    SignalBus& Sub(C* target, void (C::*method)(P)) {
        using S = std::conditional_t<std::is_void_v<T>, std::remove_cvref_t<P>, T>;
        static_assert(Signal<S>, "signals are copyable structs deriving from ISignal");
        static_assert(std::is_same_v<S, std::remove_cvref_t<P>>, "the method must take the signal type");
        static_assert(std::is_base_of_v<engine::Object, C>, "the target must be an engine Object");
        return Add(typeid(S), ActualPointerToMethod::Member<S>(target, method));
    }
    // Typed subscription of a callable bound to `target` (skipped once the
    // target is destroyed), or free when `target` is null (always runs).
    template <Signal T>
    SignalBus& Sub(const engine::Object* target, std::function<void(T)> callBack) {
        return AddCode(target, typeid(T),
                       [fn = std::move(callBack)](const void* data) { fn(*static_cast<const T*>(data)); });
    }
    template <Signal T>
    SignalBus& Sub(std::function<void(T)> callBack) {
        return Sub<T>(nullptr, std::move(callBack));
    }

    // Appends a marked handler (`obj`, `info`) to the list of `type`. The same
    // pair may be subscribed more than once; it is then called once per
    // subscription.
    SignalBus& Sub(const std::type_info& type, engine::Object* obj, const engine::reflect::HandlerInfo* info);
    // Removes every handler of `type` whose target is `obj` and whose method
    // is `info`, keeping the order of the rest.
    SignalBus& UnSub(const std::type_info& type, const engine::Object* obj,
                     const engine::reflect::HandlerInfo* info);

    template <Signal T>
    SignalBus& Fire(const T& data) {
        Dispatch(typeid(T), &data);
        return *this;
    }

    // Every handler of every type goes.
    void Clear();
    void Dispose() { Clear(); }

    // Handlers of `type` that a Fire started now could call (subscribed,
    // not removed; targets not checked).
    size_t HandlerCount(const std::type_info& type) const;

  private:
    struct Entry {
        ActualPointerToMethod handler;
        bool removed = false;
    };
    struct HandlerList {
        std::vector<Entry> entries;
        // Subscriptions made while the list is being walked; they join
        // `entries` when the outermost walk returns.
        std::vector<Entry> joining;
        int walking = 0;
        bool hasRemoved = false;
    };

    SignalBus& AddCode(const engine::Object* target, const std::type_info& type,
                       ActualPointerToMethod::Call call);
    SignalBus& Add(const std::type_info& type, ActualPointerToMethod handler);
    void Dispatch(const std::type_info& type, const void* data);
    static void Settle(HandlerList& list);
    HandlerList& GetList(const std::type_info& type);
    HandlerList* FindList(const std::type_info& type) const;

    // Lists are heap-held so that a walk keeps its list while handlers add
    // types to the map.
    std::unordered_map<std::type_index, std::unique_ptr<HandlerList>> _dictionary;
    // The same lists by the address of the type_info met, so that Fire finds
    // its list without hashing the type's name. A type may come with more
    // than one type_info object (one per shared library); each address is
    // learnt from the name-keyed map above, so all reach the same list.
    mutable std::unordered_map<const std::type_info*, HandlerList*> _byAddress;
};

}  // namespace framework
