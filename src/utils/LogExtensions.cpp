/*
 * Small pass-through helpers; the two-argument magnitude test is the exception and returns its own
 * result.
 */
#include "utils/LogExtensions.h"

#include "engine/core/Log.h"

namespace utils {

const std::string& LogExtensions::Log(const std::string& s) {
    engine::Log::Info(std::string_view(s));
    // This is the caller's own string, not a copy, so a temporary passed in must not be used after
    // the full expression ends.
    return s;
}

bool LogExtensions::If(bool b, const std::function<void()>& call) {
    // Calling an empty std::function would throw, hence the second test.
    if (b && call)
        call();
    return b;
}

bool LogExtensions::Else(bool b, const std::function<void()>& call) {
    if (!b && call)
        call();
    return b;
}

const engine::Vec3& LogExtensions::IfMagnitude(const engine::Vec3& v, float dist,
                                               const std::function<void()>& call) {
    // The overload below decides, so a length equal to `dist` also runs the call.
    if (IfMagnitude(v, dist) && call)
        call();
    return v;
}

bool LogExtensions::IfMagnitude(const engine::Vec3& v, float dist) {
    return glm::length(v) <= dist;
}

}  // namespace utils
