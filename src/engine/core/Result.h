#pragma once
// The one shape of an engine call that can fail for expected reasons (files,
// content, parsing): a value or an error message, never both. Programming
// errors (a broken precondition) may still throw; what a player's disk or a
// designer's file can cause comes back as a Result.
//
//     Result<Texture> LoadX(...);       // a value, or why there is none
//     Status Save(...);                 // Result<void>: only success or why not
//
//     if (auto texture = LoadX(p)) use(*texture); else Log::Error("{}", texture.error());
//
// A failure is made from an Error (`return Error{"..."}` or
// `return MakeError("{}: ...", path)`); a success from the value itself
// (`return texture;`, `return {};` for a Status). The message names what
// failed and why, ready for the log; `code` optionally carries the system
// cause (an errno) for callers that word their own message.
#include <stdexcept>
#include <string>
#include <system_error>
#include <type_traits>
#include <utility>
#include <variant>

#include <fmt/format.h>

namespace engine {

struct Error {
    std::string message;
    std::error_code code{};
};

template <typename... Args>
Error MakeError(fmt::format_string<Args...> f, Args&&... args) {
    return Error{fmt::format(f, std::forward<Args>(args)...)};
}

namespace detail {
[[noreturn]] inline void ThrowNoValue(const std::string& message) {
    throw std::logic_error("a failed Result has no value (" + message + ")");
}
inline const std::string& NoError() {
    static const std::string empty;
    return empty;
}
}  // namespace detail

template <typename T>
class [[nodiscard]] Result {
  public:
    template <typename U = T>
    requires(std::is_constructible_v<T, U&&> && !std::is_same_v<std::remove_cvref_t<U>, Error> &&
             !std::is_same_v<std::remove_cvref_t<U>, Result>) Result(U&& value)
        : state_(std::in_place_index<0>, std::forward<U>(value)) {}
    Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const noexcept { return state_.index() == 0; }
    explicit operator bool() const noexcept { return ok(); }

    // Valid only when ok(); on a failure they throw std::logic_error (a
    // programming error: the caller did not look).
    T& value() & {
        if (!ok())
            detail::ThrowNoValue(error());
        return std::get<0>(state_);
    }
    const T& value() const& {
        if (!ok())
            detail::ThrowNoValue(error());
        return std::get<0>(state_);
    }
    T&& value() && { return std::move(value()); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(value()); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    template <typename U>
    T value_or(U&& fallback) const& {
        return ok() ? std::get<0>(state_) : static_cast<T>(std::forward<U>(fallback));
    }

    // Empty while ok().
    const std::string& error() const noexcept {
        return ok() ? detail::NoError() : std::get<1>(state_).message;
    }
    std::error_code code() const noexcept { return ok() ? std::error_code() : std::get<1>(state_).code; }
    // The failure as an Error, to pass it on from a call of another type.
    Error failure() const { return Error{error(), code()}; }

  private:
    std::variant<T, Error> state_;
};

template <>
class [[nodiscard]] Result<void> {
  public:
    Result() = default;
    Result(Error error) : failed_(true), error_(std::move(error)) {}

    bool ok() const noexcept { return !failed_; }
    explicit operator bool() const noexcept { return ok(); }
    // Throws std::logic_error on a failure, like Result<T>::value().
    void value() const {
        if (failed_)
            detail::ThrowNoValue(error_.message);
    }
    const std::string& error() const noexcept { return error_.message; }
    std::error_code code() const noexcept { return error_.code; }
    Error failure() const { return error_; }

  private:
    bool failed_ = false;
    Error error_;
};

using Status = Result<void>;

}  // namespace engine
