#include "engine/routine/Routine.h"

#include "engine/routine/Scheduler.h"

namespace engine {

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
    if (auto next = h.promise().continuation)
        return next;
    return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
    error = std::current_exception();
}

// A routine only runs once a scheduler started it (Start sets the promise's
// scheduler, nesting passes it on), so every wait has one.
void NextFrame::await_suspend(Routine::Handle h) const {
    h.promise().scheduler->WaitNextFrame(h.promise().rootId, h);
}
void Seconds::await_suspend(Routine::Handle h) const {
    h.promise().scheduler->WaitSeconds(h.promise().rootId, h, seconds);
}
void FixedStep::await_suspend(Routine::Handle h) const {
    h.promise().scheduler->WaitFixedStep(h.promise().rootId, h);
}
void EndOfFrame::await_suspend(Routine::Handle h) const {
    h.promise().scheduler->WaitEndOfFrame(h.promise().rootId, h);
}
void Until::await_suspend(Routine::Handle h) const {
    h.promise().scheduler->WaitUntil(h.promise().rootId, h, predicate);
}

}  // namespace engine
