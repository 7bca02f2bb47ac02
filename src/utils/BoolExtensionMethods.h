/*
 * Small bool helpers: negation, and conversion to 1 or 0.
 */
#pragma once

namespace utils {

class BoolExtensionMethods {
  public:
    static bool Invert(bool b) { return !b; }
    static int ToInt(bool b) { return b ? 1 : 0; }
};

}  // namespace utils
