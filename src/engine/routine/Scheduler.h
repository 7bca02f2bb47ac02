#pragma once
// Drives frame routines. Delayed wake-ups sit in a min-heap keyed by wake
// time (ties in registration order), so a frame with nothing due costs a
// look at the heap top whatever the number pending. Waits registered during
// a frame are staged and join the live queues at the end of the frame.
#include <memory>
#include <queue>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Object.h"
#include "engine/routine/Routine.h"

namespace engine {

class RoutineScheduler {
  public:
    RoutineScheduler() = default;
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Starts `routine` owned by `owner` (may be null: lives until stopped or
    // the scheduler goes) and runs it to its first suspension. Returns an
    // empty handle when the routine finished inside this call.
    RoutineHandle Start(Routine routine, const Object* owner);
    // Ends a routine without resuming it again. Safe from inside the routine.
    void Stop(RoutineHandle handle);
    bool IsRunning(RoutineHandle handle) const;
    size_t Count() const { return states_.size(); }
    size_t PendingDelayed() const { return delayed_.size() + delayedStaging_.size(); }

    // Frame steps, called by the runtime in frame order.
    // Staged waits (registered since the last frame began) join the live
    // queues here, so a wait never resumes in the frame that registered it.
    void BeginFrame(double now);
    void RunFixedStep();
    void RunFrameStep();
    void RunEndOfFrame();
    void EndFrame();  // end-of-frame waits registered during this end of frame move to the next

    // Registration from the awaitables.
    void WaitNextFrame(uint64_t root, std::coroutine_handle<> leaf);
    void WaitSeconds(uint64_t root, std::coroutine_handle<> leaf, double seconds);
    void WaitFixedStep(uint64_t root, std::coroutine_handle<> leaf);
    void WaitEndOfFrame(uint64_t root, std::coroutine_handle<> leaf);
    void WaitUntil(uint64_t root, std::coroutine_handle<> leaf, std::function<bool()> predicate);

    void StopAll();

  private:
    struct State {
        Routine::Handle top;
        std::shared_ptr<Liveness> owner;  // null for ownerless routines
        std::string ownerName;
        bool running = false;
        bool stopped = false;
    };
    struct Waiter {
        uint64_t root;
        std::coroutine_handle<> leaf;
    };
    struct Delayed {
        double wake;
        uint64_t seq;
        Waiter waiter;
        bool operator>(const Delayed& o) const { return wake != o.wake ? wake > o.wake : seq > o.seq; }
    };
    struct Predicate {
        Waiter waiter;
        std::function<bool()> predicate;
    };

    void Resume(const Waiter& w);
    void Finish(uint64_t root);

    std::unordered_map<uint64_t, State> states_;
    uint64_t nextId_ = 1;
    uint64_t nextSeq_ = 1;
    double now_ = 0.0;

    std::vector<Waiter> nextFrame_, nextFrameStaging_;
    std::priority_queue<Delayed, std::vector<Delayed>, std::greater<>> delayed_;
    std::vector<Delayed> delayedStaging_;
    std::vector<Waiter> fixed_;
    std::vector<Waiter> endOfFrame_, endOfFrameNext_;
    std::vector<Predicate> until_, untilStaging_;
};

}  // namespace engine
