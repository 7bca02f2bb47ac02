#pragma once
// One subscription on the signal bus: a target object and the method to call
// on it with the signal.
//
// Two kinds share the type:
//   - a marked handler: the target and the HandlerInfo of a method marked
//     `Sub` in its class's registration. `IsSame` finds it again by target
//     identity and HandlerInfo, which is how UnSub removes exactly it. It
//     has no meaning without a target: bound to none it is never called.
//   - a code handler: a callable made by the typed Sub<T>, bound to the
//     object it belongs to, or to nothing for a free function. Nothing can
//     name it again, so only Clear removes it.
// A handler whose target has been destroyed is never called: the target is
// held as a Ref, which reads as empty from its destruction on.
#include <functional>
#include <string>
#include <typeinfo>

#include "engine/core/Object.h"
#include "engine/reflect/TypeRegistry.h"

namespace framework {

class ActualPointerToMethod {
  public:
    using Call = std::function<void(const void* signal)>;

    // A marked handler (`obj` may be null: the handler is then kept but never called).
    ActualPointerToMethod(engine::Object* obj, const engine::reflect::HandlerInfo* info);
    // A code handler; `target` null makes it free (it always runs).
    ActualPointerToMethod(const engine::Object* target, const std::type_info& signalType, Call call);

    // Calls the handler with `data`, which points at a value of the signal
    // type; the handler receives its own copy. Does nothing when the target
    // is gone or there is nothing to call. Exceptions propagate to the bus.
    void CallAll(const void* data) const {
        if (_info) {
            if (engine::Object* target = _obj.Get())
                _info->invoke(target, data);
        } else if (_call && (!_bound || _obj)) {
            _call(data);
        }
    }

    bool IsSame(const engine::Object* obj, const engine::reflect::HandlerInfo* info) const {
        return _info != nullptr && _info == info && _objIdentity == obj;
    }
    // Bound to an object that no longer exists: it can never run again. (A
    // marked handler subscribed without a target is not "gone": it stays.)
    bool TargetGone() const { return _bound && !_obj; }
    // "Class.Method on 'name'" for failure reports.
    std::string Describe() const;

  private:
    engine::Ref<engine::Object> _obj;
    const engine::reflect::HandlerInfo* _info = nullptr;
    Call _call;
    // The address subscribed with, kept for identity after the target went.
    const engine::Object* _objIdentity = nullptr;
    const std::type_info* _signalType = nullptr;
    bool _bound = false;
};

}  // namespace framework
