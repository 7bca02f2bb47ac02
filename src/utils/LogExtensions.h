#pragma once
// Logging and branching helpers that pass their subject through, so they
// can sit inside an expression.
#include <functional>
#include <string>

#include "engine/core/Math.h"

namespace utils {

class LogExtensions {
  public:
    // Logs `s` at information level and returns it.
    static const std::string& Log(const std::string& s);
    // Run `call` (when set) if `b` / if not `b`; return `b`.
    static bool If(bool b, const std::function<void()>& call);
    static bool Else(bool b, const std::function<void()>& call);
    // Run `call` (when set) if |v| <= dist; return `v`.
    static const engine::Vec3& IfMagnitude(const engine::Vec3& v, float dist,
                                           const std::function<void()>& call);
    static bool IfMagnitude(const engine::Vec3& v, float dist);
};

}  // namespace utils
