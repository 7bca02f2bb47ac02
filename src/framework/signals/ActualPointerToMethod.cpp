/*
 * Reduces each kind of subscription to one function pointer, picked at construction, so the bus
 * calls them all the same way. The public constructors delegate to a private one that records
 * target, liveness flag and signal type, then choose the thunk. A thunk left null means there is
 * nothing to call, and Invoke skips it.
 */
#include "framework/signals/ActualPointerToMethod.h"

#include <fmt/format.h>

#include <stdexcept>

namespace framework {

// The liveness flag is shared, so TargetGone can be asked after the object itself is destroyed. A
// null target has no flag and therefore never counts as gone.
ActualPointerToMethod::ActualPointerToMethod(const engine::Object* target, const std::type_info& signalType)
    : _target(const_cast<engine::Object*>(target)),
      _alive(target ? target->LivenessFlag() : nullptr),
      _signalType(&signalType) {}

ActualPointerToMethod::ActualPointerToMethod(engine::Object* obj, const engine::reflect::HandlerInfo* info,
                                             const std::type_info& subscribedType)
    : ActualPointerToMethod(obj, subscribedType) {
    // Stored before the checks below, so IsSame, and with it UnSub, still finds a handler that
    // will never be called.
    _info = info;
    if (!obj || !info || !info->invoke)
        return;  // nothing to call it on: kept, never called
    if (!info->signalType || *info->signalType != subscribedType) {
        // Signals of the subscribed type do not fit the method's parameter:
        // every call fails, and the bus reports it, instead of the method
        // reading a value of another type.
        _thunk = [](const ActualPointerToMethod& self, const void*) {
            throw std::invalid_argument(fmt::format(
                "a {} does not fit its parameter of type {}", engine::DemangledName(*self._signalType),
                self._info->signalType ? engine::DemangledName(*self._info->signalType) : "?"));
        };
        return;
    }
    // Cast once here rather than on every call.
    void* cast = info->owner && info->owner->cast ? info->owner->cast(obj) : nullptr;
    // The direct path needs both the cast pointer and invokeOn; without either, the last thunk
    // hands the plain Object pointer to invoke.
    if (cast && info->invokeOn) {
        std::memcpy(_method, &cast, sizeof(cast));
        _thunk = [](const ActualPointerToMethod& self, const void* signal) {
            void* target;
            std::memcpy(&target, self._method, sizeof(target));
            self._info->invokeOn(target, signal);
        };
        return;
    }
    _thunk = [](const ActualPointerToMethod& self, const void* signal) {
        self._info->invoke(self._target, signal);
    };
}

ActualPointerToMethod::ActualPointerToMethod(const engine::Object* target, const std::type_info& signalType,
                                             Call call)
    : ActualPointerToMethod(target, signalType) {
    _call = std::move(call);
    // An empty function leaves the thunk null, so Invoke does nothing instead of throwing
    // std::bad_function_call.
    if (!_call)
        return;
    // Reaches the callable through self and captures nothing: entries move when the bus's vectors
    // grow, and a captured address would then dangle.
    _thunk = [](const ActualPointerToMethod& self, const void* signal) { self._call(signal); };
}

std::string ActualPointerToMethod::Describe() const {
    const std::string signal = _signalType ? engine::DemangledName(*_signalType) : std::string("?");
    // The target is read only while it is alive; otherwise the name stays empty and a marked
    // handler is reported as on ''.
    const bool live = _target && !TargetGone();
    const std::string name = live ? _target->Name() : std::string();
    if (_info) {
        const std::string owner = _info->owner ? _info->owner->name : std::string("?");
        return fmt::format("{}.{}({}) on '{}'", owner, _info->method, signal, name);
    }
    if (live)
        return fmt::format("{} handler of {} on '{}'", signal, engine::TypeNameOf(*_target), name);
    return fmt::format("free {} handler", signal);
}

}  // namespace framework
