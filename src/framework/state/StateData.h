#pragma once
// One entry of a state machine's editor-filled state list.
#include <string>

#include "engine/core/Object.h"
#include "engine/reflect/Reflect.h"

namespace framework {

class State;

struct StateData {
    std::string Name;
    engine::Ref<State> Component;

    static void Reflect(engine::reflect::Registrar<StateData>& r);
};

}  // namespace framework
