#include "engine/ui/ClickEvent.h"

#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/reflect/TypeRegistry.h"

namespace engine {

LIMBER_REFLECT_STRUCT(PersistentCall);

void PersistentCall::Reflect(reflect::Registrar<PersistentCall>& r) {
    r.Field("target", &PersistentCall::target);
    r.Field("method", &PersistentCall::method);
    r.Field("boolArgument", &PersistentCall::boolArgument);
    r.Field("intArgument", &PersistentCall::intArgument);
    r.Field("floatArgument", &PersistentCall::floatArgument);
    r.Field("stringArgument", &PersistentCall::stringArgument);
    r.Field("objectArgument", &PersistentCall::objectArgument);
}

namespace {

std::string Describe(const Object* o) {
    return o ? "'" + o->Name() + "'" : std::string("a button");
}

}  // namespace

bool InvokePersistentCall(const PersistentCall& call, const Object* source) {
    Object* target = call.target.Get();
    if (!target)
        return true;
    // Entities are not registered classes; their one wireable call is SetActive.
    if (auto* entity = dynamic_cast<Entity*>(target)) {
        if (call.method == "SetActive") {
            entity->SetActive(call.boolArgument);
            return true;
        }
        Log::Error("{}: entity '{}' has no method \"{}\" to call (entities offer SetActive)",
                   Describe(source), entity->Name(), call.method);
        return false;
    }
    const reflect::ClassInfo* info = reflect::TypeRegistry::Instance().ClassOf(*target);
    const reflect::MethodInfo* method = nullptr;
    if (info) {
        info->ForEachLevel([&](const reflect::ClassInfo& level) {
            if (!method)
                method = level.FindMethod(call.method);
        });
    }
    if (!method) {
        Log::Error("{}: {} '{}' has no registered method \"{}\"", Describe(source),
                   info ? info->name : TypeNameOf(*target), target->Name(), call.method);
        return false;
    }
    reflect::Json argument;
    switch (method->arg) {
        case reflect::MethodInfo::Arg::Bool:
            argument = call.boolArgument;
            break;
        case reflect::MethodInfo::Arg::Int:
            argument = call.intArgument;
            break;
        case reflect::MethodInfo::Arg::Float:
            argument = call.floatArgument;
            break;
        case reflect::MethodInfo::Arg::String:
            argument = call.stringArgument;
            break;
        default:
            break;
    }
    return GuardedCall(("Button call " + call.method).c_str(), target,
                       [&] { method->invoke(target, argument, call.objectArgument.Get()); });
}

int ClickEvent::AddListener(Action action) {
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
    const std::vector<Listener> listeners = listeners_;
    for (const Listener& l : listeners)
        GuardedCall("Button listener", source, [&] { l.action.Invoke(); });
}

}  // namespace engine
