#pragma once
// Frame routines on C++20 coroutines.
//
//   Routine Blink(Ref<Light> light) {          // arguments by value
//       while (true) { co_await Seconds{0.5f}; ... }
//   }
//   handle = StartRoutine(Blink(light));
//
// A routine runs up to its first suspension inside StartRoutine, then is
// resumed by the scheduler from the frame loop. Awaitables: NextFrame,
// Seconds (game time), FixedStep, EndOfFrame, Until{predicate} and another
// Routine (runs it to completion as a nested step; its exception propagates
// to the awaiting routine). Every wait registered during a frame is served in
// a later frame (EndOfFrame: at the end of the same frame), so a zero-second
// wait never resumes inside the call that started it and a loop of zero
// waits advances one frame at a time.
//
// Never write a routine as a capturing lambda: the captures die before the
// body runs. Use member functions or free functions taking values.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

class RoutineScheduler;

struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

class Routine {
  public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept;
        void await_resume() const noexcept {}
    };

    struct promise_type {
        std::coroutine_handle<> continuation;  // the routine awaiting this one, if nested
        uint64_t rootId = 0;                   // scheduler id of the top-level routine
        // The scheduler that started the top-level routine; every wait of
        // this routine and of the routines it awaits registers there. Null
        // until started: a routine never started never resumes.
        RoutineScheduler* scheduler = nullptr;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() const noexcept { return {}; }
        FinalAwaiter final_suspend() const noexcept { return {}; }
        void return_void() const noexcept {}
        void unhandled_exception();
    };

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool Valid() const { return static_cast<bool>(handle_); }
    Handle Release() { return std::exchange(handle_, {}); }

    // Awaiting a routine runs it as a nested step of the awaiting routine.
    struct NestedAwaiter {
        Handle inner;
        bool await_ready() const noexcept { return !inner || inner.done(); }
        std::coroutine_handle<> await_suspend(Handle outer) noexcept {
            inner.promise().continuation = outer;
            inner.promise().rootId = outer.promise().rootId;
            inner.promise().scheduler = outer.promise().scheduler;
            return inner;
        }
        void await_resume() const {
            if (inner && inner.promise().error)
                std::rethrow_exception(inner.promise().error);
        }
    };
    NestedAwaiter operator co_await() & { return {handle_}; }
    NestedAwaiter operator co_await() && { return {handle_}; }

  private:
    explicit Routine(Handle h) : handle_(h) {}
    void Reset() {
        if (handle_)
            handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

// Resume in the next frame's routine step.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Resume once `seconds` of game (scaled) time have passed, at the first
// routine step at or after that moment, and never in the current frame.
struct Seconds {
    float seconds = 0.f;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Resume at the next fixed step, after FixedUpdate and physics.
struct FixedStep {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Resume at the end of this frame, after rendering.
struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Resume at the first routine step (from the next frame on) where the
// predicate holds. The predicate runs once per frame while waiting.
struct Until {
    std::function<bool()> predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

}  // namespace engine
