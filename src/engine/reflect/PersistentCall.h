#pragma once
// A call wired in content: a target object and the name of one of its
// registered methods (with its argument). Buttons and timelines run them.
//
//   {"target": {"ref": "menu", "component": "StartMenu"}, "method": "OnClick"}
//   {"target": {"ref": "panel"}, "method": "SetActive", "boolArgument": false}
//
// A target that is gone is skipped silently; an unknown method or a failing
// call is logged.
#include <string>

#include "engine/core/Object.h"
#include "engine/reflect/Reflect.h"

namespace engine {

struct PersistentCall {
    Ref<Object> target;
    std::string method;
    bool boolArgument = false;
    int intArgument = 0;
    float floatArgument = 0;
    std::string stringArgument;
    Ref<Object> objectArgument;

    static void Reflect(reflect::Registrar<PersistentCall>& r);
};

// Calls one persistent call; false (logged) when its method cannot be found
// or the call failed, true when it ran or its target is gone. `source`
// names the caller in messages.
bool InvokePersistentCall(const PersistentCall& call, const Object* source);

}  // namespace engine
