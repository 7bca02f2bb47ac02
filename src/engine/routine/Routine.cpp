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

namespace {
RoutineScheduler& Sched() {
    return *RoutineScheduler::Current();
}
}  // namespace

void NextFrame::await_suspend(Routine::Handle h) const {
    Sched().WaitNextFrame(h.promise().rootId, h);
}
void Seconds::await_suspend(Routine::Handle h) const {
    Sched().WaitSeconds(h.promise().rootId, h, seconds);
}
void FixedStep::await_suspend(Routine::Handle h) const {
    Sched().WaitFixedStep(h.promise().rootId, h);
}
void EndOfFrame::await_suspend(Routine::Handle h) const {
    Sched().WaitEndOfFrame(h.promise().rootId, h);
}
void Until::await_suspend(Routine::Handle h) const {
    Sched().WaitUntil(h.promise().rootId, h, predicate);
}

}  // namespace engine
