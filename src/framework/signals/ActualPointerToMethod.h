#pragma once
// One subscription on the signal bus: a target object and the method to call
// on it with the signal.
//
// Three kinds share the type:
//   - a marked handler: the target and the HandlerInfo of a method marked
//     `Sub` in its class's registration. `IsSame` finds it again by target
//     identity and HandlerInfo, which is how UnSub removes exactly it. It
//     has no meaning without a target: bound to none it is kept but never
//     called.
//   - a member handler made by the typed Sub<T>(target, &Class::Method);
//   - a callable made by the typed Sub<T>(target, function), bound to the
//     object it belongs to, or to nothing for a free function.
// The typed kinds cannot be named again, so only Clear removes them.
// A handler bound to an object is never called once that object has been
// destroyed: the handler keeps the object's liveness flag.
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "engine/core/Object.h"
#include "engine/reflect/TypeRegistry.h"

namespace framework {

class ActualPointerToMethod {
  public:
    using Call = std::function<void(const void* signal)>;

    // A marked handler subscribed under `subscribedType` (`obj` may be null:
    // the handler is then kept but never called).
    ActualPointerToMethod(engine::Object* obj, const engine::reflect::HandlerInfo* info,
                          const std::type_info& subscribedType);
    // A callable; `target` null makes it free (it always runs).
    ActualPointerToMethod(const engine::Object* target, const std::type_info& signalType, Call call);

    // A member function of `target` taking the signal S by value or reference.
    template <typename S, typename C, typename P>
    static ActualPointerToMethod Member(C* target, void (C::*method)(P)) {
        using Method = void (C::*)(P);
        static_assert(sizeof(Method) <= kMethodStorage, "member pointer larger than expected");
        ActualPointerToMethod h(target, typeid(S));
        std::memcpy(h._method, &method, sizeof(Method));
        h._thunk = [](const ActualPointerToMethod& self, const void* signal) {
            Method m;
            std::memcpy(&m, self._method, sizeof(Method));
            S copy = *static_cast<const S*>(signal);
            (static_cast<C*>(self._target)->*m)(std::move(copy));
        };
        return h;
    }

    // Calls the handler with `data`, which points at a value of the signal
    // type; the handler receives its own copy. Does nothing when the target
    // is gone or there is nothing to call. Exceptions propagate to the bus.
    void CallAll(const void* data) const {
        if (!TargetGone())
            Invoke(data);
    }
    // CallAll for a caller that has just checked TargetGone.
    void Invoke(const void* data) const {
        if (_thunk)
            _thunk(*this, data);
    }

    bool IsSame(const engine::Object* obj, const engine::reflect::HandlerInfo* info) const {
        return _info != nullptr && _info == info && _target == obj;
    }
    // Bound to an object that no longer exists: it can never run again. (A
    // marked handler subscribed without a target is not "gone": it stays.)
    bool TargetGone() const { return _alive && !_alive->alive; }
    // "Class.Method(Signal) on 'name'" for failure reports.
    std::string Describe() const;

  private:
    static constexpr size_t kMethodStorage = 2 * sizeof(void*);
    using Thunk = void (*)(const ActualPointerToMethod& self, const void* signal);

    ActualPointerToMethod(const engine::Object* target, const std::type_info& signalType);

    // `_obj` of the subscription: the address subscribed with (kept for
    // identity) and its liveness flag (null for a free callable).
    engine::Object* _target = nullptr;
    std::shared_ptr<engine::Liveness> _alive;
    Thunk _thunk = nullptr;
    // A member pointer, the target cast to a marked handler's class, or
    // nothing, as `_thunk` reads it.
    alignas(void*) unsigned char _method[kMethodStorage] = {};
    // `_info` of the subscription, for marked handlers.
    const engine::reflect::HandlerInfo* _info = nullptr;
    Call _call;
    const std::type_info* _signalType = nullptr;
};

}  // namespace framework
