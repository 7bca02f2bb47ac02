/*
 * Runs a method call described by data: a target, a method name and one stored argument per
 * supported kind. The fields are registered at static initialisation so that content can fill
 * them. At run time an entity is handled directly, while any other target has its method looked up
 * by name through its registered class levels, and the declared parameter kind picks which stored
 * argument is passed.
 */
#include "engine/reflect/PersistentCall.h"

#include "engine/core/Entity.h"
#include "engine/core/Guard.h"
#include "engine/core/Log.h"
#include "engine/reflect/TypeRegistry.h"

namespace engine {

LIMBER_REFLECT_STRUCT(PersistentCall);

// These strings are the keys content uses, so changing one breaks content already written with it,
// while a member can be renamed freely.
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
    return o ? "'" + o->Name() + "'" : std::string("a wired call");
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
            // The first level visited that has the name wins; the check keeps later levels from
            // replacing it.
            if (!method)
                method = level.FindMethod(call.method);
        });
    }
    if (!method) {
        Log::Error("{}: {} '{}' has no registered method \"{}\"", Describe(source),
                   info ? info->name : TypeNameOf(*target), target->Name(), call.method);
        return false;
    }
    // Stays null for methods taking nothing or an object. For a method taking a float,
    // floatArgument goes in here and the registered invoke reads it back as the parameter's type.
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
    // The object argument is passed each time, but just methods with a pointer parameter use it,
    // and they receive null if it is of another class.
    return GuardedCall(("Wired call " + call.method).c_str(), target,
                       [&] { method->invoke(target, argument, call.objectArgument.Get()); });
}

}  // namespace engine
