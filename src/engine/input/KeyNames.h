#pragma once
// The names keys go by: the window's lower-case names for its keys
// ("space", "escape", "a", "left shift", "keypad 7", "f5"). A script or a
// binding naming a key outside this set names a key no keyboard sends, so
// it is refused where it is read rather than waited for in vain.
#include <string_view>

namespace engine {

// Case-insensitive, like the input state's key lookups.
bool IsKnownKeyName(std::string_view name);

}  // namespace engine
