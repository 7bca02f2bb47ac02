#pragma once
// The states of a second-version level and the signal that changes them.
// The attachment detector fires StatesChange when every limb of a pose sits
// on its target; the level controller decides where that leads (the next
// pose or the finish).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/reflect/Codec.h"
#include "framework/signals/ISignal.h"

namespace rope_v2 {

enum class State : int32_t {
    Initialization = 0,
    Game = 1,
    StatesChange = 2,
    ContinueGame = 3,
    Finish = 4,
};

// "Initialization", ...; "State(9)" outside the set.
std::string StateName(State state);

struct ChangeState : framework::ISignal {
    State ChangeableState = State::Initialization;
};

}  // namespace rope_v2

namespace engine::reflect {
template <>
struct EnumNames<rope_v2::State> {
    static const std::vector<std::pair<std::string, int>>* Get() {
        static const std::vector<std::pair<std::string, int>> names = {
            {"Initialization", 0}, {"Game", 1}, {"StatesChange", 2}, {"ContinueGame", 3}, {"Finish", 4}};
        return &names;
    }
};
}  // namespace engine::reflect
