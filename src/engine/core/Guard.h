#pragma once
// The one catch-and-log guard. Code the engine or the framework calls on
// someone else's behalf (behaviour hooks, signal handlers, callbacks, frame
// hooks, routine resumes) must not take the caller down with it: an
// exception escaping it is caught here, logged as an error, and the caller
// goes on with its next item.
//
// The log line is "<context>: <description>", the description being what()
// of a std::exception or "unknown exception". The context is built by a
// callable that runs only when something was caught, so the normal path
// formats nothing and allocates nothing; the guarded callable is taken as a
// template, never wrapped in a std::function.
#include <exception>
#include <string>
#include <string_view>
#include <utility>

namespace engine {

class Object;

// Logs the exception being handled. Call only inside a catch block.
// `unknownLine`, when given, is logged verbatim for an exception that is no
// std::exception, instead of "<context>: unknown exception".
void LogCaughtException(std::string_view context, std::string_view unknownLine = {});
// The same for a stored exception; nothing for an empty pointer.
void LogException(const std::exception_ptr& error, std::string_view context);

// Runs `body()`; returns false when an exception escaped it (then logged
// with the text `context()` returns: anything a std::string_view can be made
// from).
template <typename Body, typename Context>
bool Guard(Body&& body, Context&& context, std::string_view unknownLine = {}) {
    try {
        std::forward<Body>(body)();
        return true;
    } catch (...) {
        LogCaughtException(std::forward<Context>(context)(), unknownLine);
        return false;
    }
}

// "<what> failed on '<subject name>'", the context of GuardedCall.
std::string DescribeFailedCall(const char* what, const Object* subject);

// Guard with the context "<what> failed on '<subject's name>'" (empty name
// without a subject).
template <typename Fn>
bool GuardedCall(const char* what, const Object* subject, Fn&& fn) {
    return Guard(std::forward<Fn>(fn), [&] { return DescribeFailedCall(what, subject); });
}

}  // namespace engine
