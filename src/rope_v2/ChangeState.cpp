/*
 * Turns a State into its name through the reflection table, falling back to the number for
 * unlisted values.
 */
#include "rope_v2/ChangeState.h"

#include <fmt/format.h>

namespace rope_v2 {

std::string StateName(State state) {
    for (const auto& [name, value] : *engine::reflect::EnumNames<State>::Get())
        if (value == static_cast<int>(state))
            return name;
    return fmt::format("State({})", static_cast<int>(state));
}

}  // namespace rope_v2
