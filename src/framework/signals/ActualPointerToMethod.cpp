#include "framework/signals/ActualPointerToMethod.h"

#include <fmt/format.h>

namespace framework {

ActualPointerToMethod::ActualPointerToMethod(engine::Object* obj, const engine::reflect::HandlerInfo* info)
    : _obj(obj),
      _info(info),
      _objIdentity(obj),
      _signalType(info ? info->signalType : nullptr),
      _bound(obj != nullptr) {}

ActualPointerToMethod::ActualPointerToMethod(const engine::Object* target, const std::type_info& signalType,
                                             Call call)
    : _obj(const_cast<engine::Object*>(target)),
      _call(std::move(call)),
      _objIdentity(target),
      _signalType(&signalType),
      _bound(target != nullptr) {}

std::string ActualPointerToMethod::Describe() const {
    const std::string signal = _signalType ? engine::DemangledName(*_signalType) : std::string("?");
    engine::Object* target = _obj.Get();
    if (_info) {
        const std::string owner = _info->owner ? _info->owner->name : std::string("?");
        return fmt::format("{}.{}({}) on '{}'", owner, _info->method, signal,
                           target ? target->Name() : std::string());
    }
    if (target)
        return fmt::format("{} handler of {} on '{}'", signal, engine::TypeNameOf(*target), target->Name());
    return fmt::format("free {} handler", signal);
}

}  // namespace framework
