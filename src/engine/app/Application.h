#pragma once
// What the game asks of the platform beyond the window: opening a web or
// mail address in the user's own program.
#include <string>

namespace engine {

class Application {
  public:
    // Opens an http, https or mailto address through SDL (a program started
    // directly, never a shell). Other schemes and addresses with blanks or
    // control characters are refused with an error. Without a visible window
    // (headless runs, tests) nothing is opened. Addresses are not logged:
    // they may be account settings. Returns whether the address was handed
    // to the system.
    static bool OpenURL(const std::string& url);
    // The last address accepted, opened or not (tests, the headless journal).
    static const std::string& LastRequestedURL();
};

}  // namespace engine
