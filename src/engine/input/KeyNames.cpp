/*
 * Decides whether a name denotes a key by lowering it and trying three sets in turn: single
 * printable ASCII characters, function keys, and a fixed table of longer names.
 */
#include "engine/input/KeyNames.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace engine {
namespace {

// The window's names beyond single characters and function keys.
constexpr std::array<std::string_view, 76> kNamedKeys = {
    "return",       "escape",       "backspace",
    "tab",          "space",        "delete",
    "insert",       "home",         "end",
    "pageup",       "pagedown",     "left",
    "right",        "up",           "down",
    "capslock",     "numlock",      "scrolllock",
    "printscreen",  "pause",        "menu",
    "application",  "left shift",   "right shift",
    "left ctrl",    "right ctrl",   "left alt",
    "right alt",    "left gui",     "right gui",
    "keypad 0",     "keypad 1",     "keypad 2",
    "keypad 3",     "keypad 4",     "keypad 5",
    "keypad 6",     "keypad 7",     "keypad 8",
    "keypad 9",     "keypad .",     "keypad /",
    "keypad *",     "keypad -",     "keypad +",
    "keypad enter", "keypad =",     "keypad ,",
    "volumeup",     "volumedown",   "mute",
    "audionext",    "audioprev",    "audiostop",
    "audioplay",    "audiomute",    "mediaselect",
    "www",          "mail",         "calculator",
    "computer",     "ac search",    "ac home",
    "ac back",      "ac forward",   "ac stop",
    "ac refresh",   "ac bookmarks", "brightnessdown",
    "brightnessup", "sleep",        "power",
    "help",         "select",       "stop",
    "again",
};

// Expects lower case and accepts f1 to f24: the digits of "f12" build 1, then 12, while "f05" is
// refused for its leading zero and "f25" for its range. The length limit leaves at most two
// digits, so the number cannot overflow.
bool IsFunctionKey(std::string_view name) {
    if (name.size() < 2 || name.size() > 3 || name[0] != 'f')
        return false;
    int number = 0;
    for (char c : name.substr(1)) {
        if (c < '0' || c > '9')
            return false;
        number = number * 10 + (c - '0');
    }
    return name[1] != '0' && number >= 1 && number <= 24;
}

}  // namespace

// A single space character is refused, because that key goes by "space" in the table. An empty
// name matches none of the sets.
bool IsKnownKeyName(std::string_view name) {
    std::string lower(name);
    // The lambda takes unsigned char because std::tolower is undefined for negative values other
    // than EOF, which a plain char outside ASCII can hold.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Printable characters are named by themselves ("a", "1", ";").
    if (lower.size() == 1)
        return lower[0] > 0x20 && lower[0] < 0x7F;
    if (IsFunctionKey(lower))
        return true;
    return std::find(kNamedKeys.begin(), kNamedKeys.end(), lower) != kNamedKeys.end();
}

}  // namespace engine
