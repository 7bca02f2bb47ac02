/*
 * Turns a caught or stored exception into one error line in the log. A stored one is rethrown
 * first, so that both kinds are worded by LogCaughtException.
 */
#include "engine/core/Guard.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Object.h"

namespace engine {

void LogCaughtException(std::string_view context, std::string_view unknownLine) {
    try {
        // Rethrows the exception being handled to sort it by type; with none in flight this ends
        // in std::terminate.
        throw;
    } catch (const std::exception& e) {
        Log::Error("{}: {}", context, e.what());
    } catch (...) {
        if (unknownLine.empty())
            Log::Error("{}: unknown exception", context);
        else
            Log::Error(unknownLine);
    }
}

void LogException(const std::exception_ptr& error, std::string_view context) {
    if (!error)
        return;
    try {
        std::rethrow_exception(error);
    } catch (...) {
        LogCaughtException(context);
    }
}

std::string DescribeFailedCall(const char* what, const Object* subject) {
    return fmt::format("{} failed on '{}'", what, subject ? subject->Name() : std::string());
}

}  // namespace engine
