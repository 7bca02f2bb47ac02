/*
 * Owns the frames of started routines and resumes each at the moment it asked to wait for. Start
 * runs a routine to its first suspension; the awaitables then call the Wait functions, which queue
 * the root id with the suspended coroutine, possibly a nested one. BeginFrame sets the time and
 * releases staged waits, so it has to come before RunFrameStep; the Run functions drain their
 * queues through Resume. Ending a routine leaves its queued waiters in place: the lookup of the
 * root id in states_ drops them before their dangling handle is touched.
 */
#include "engine/routine/Scheduler.h"

#include <exception>

#include "engine/core/Guard.h"
#include "engine/core/Log.h"

namespace engine {
RoutineScheduler::~RoutineScheduler() {
    StopAll();
}

RoutineHandle RoutineScheduler::Start(Routine routine, const Object* owner) {
    Routine::Handle h = routine.Release();
    if (!h)
        return {};
    // The id and scheduler must be in the promise before Resume below, because the first co_await
    // in the body already reads both.
    const uint64_t id = nextId_++;
    h.promise().rootId = id;
    h.promise().scheduler = this;
    State& state = states_[id];
    state.top = h;
    // Without an owner the alive check in Resume is skipped, and the routine lasts until it
    // returns, throws or is stopped.
    if (owner) {
        state.owner = owner->LivenessFlag();
        state.ownerName = owner->Name();
    }
    Resume(Waiter{id, h});
    // A routine that finished, failed or stopped itself before its first suspension is already
    // erased, so the caller gets an empty handle.
    return states_.count(id) ? RoutineHandle{id} : RoutineHandle{};
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    auto it = states_.find(handle.id);
    if (it == states_.end())
        return;
    // A coroutine frame must not be destroyed while it executes, as when a routine stops itself.
    if (it->second.running) {
        it->second.stopped = true;  // finished by Resume once control is back
        return;
    }
    Finish(handle.id);
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    auto it = states_.find(handle.id);
    return it != states_.end() && !it->second.stopped;
}

void RoutineScheduler::StopAll() {
    // Stop erases from states_, so the ids are gathered first instead of stopping while iterating.
    std::vector<uint64_t> ids;
    ids.reserve(states_.size());
    for (const auto& [id, state] : states_)
        ids.push_back(id);
    for (uint64_t id : ids)
        Stop(RoutineHandle{id});
    nextFrame_.clear();
    nextFrameStaging_.clear();
    delayed_ = {};
    delayedStaging_.clear();
    fixed_.clear();
    endOfFrame_.clear();
    until_.clear();
    untilStaging_.clear();
}

void RoutineScheduler::Finish(uint64_t root) {
    auto it = states_.find(root);
    if (it == states_.end())
        return;
    Routine::Handle top = it->second.top;
    // Erased before the frame is destroyed, so a destructor in the frame that calls Stop with this
    // id finds nothing and cannot destroy it twice.
    states_.erase(it);
    // Destroying the top frame destroys nested routines with it: they live
    // as Routine objects inside the frames that await them.
    if (top)
        top.destroy();
}

void RoutineScheduler::Resume(const Waiter& w) {
    auto it = states_.find(w.root);
    if (it == states_.end() || it->second.stopped)
        return;
    // A dead owner ends the routine at its next wake-up, not at the moment the owner dies; until
    // then IsRunning still reports true.
    if (it->second.owner && !it->second.owner->alive) {
        Finish(w.root);
        return;
    }
    it->second.running = true;
    w.leaf.resume();
    // Looked up again because the resumed body may start or stop routines, which changes states_.
    it = states_.find(w.root);
    if (it == states_.end())
        return;
    State& state = it->second;
    state.running = false;
    // The top frame is tested, not the leaf: a nested routine that finishes continues its awaiter
    // within the same resume call. The error lives in the top promise, so it is logged before
    // Finish destroys it.
    if (state.top.done()) {
        if (const std::exception_ptr& error = state.top.promise().error)
            LogException(error, fmt::format("Routine of '{}' failed", state.ownerName));
        Finish(w.root);
    } else if (state.stopped) {
        Finish(w.root);
    }
}

void RoutineScheduler::WaitNextFrame(uint64_t root, std::coroutine_handle<> leaf) {
    nextFrameStaging_.push_back({root, leaf});
}

void RoutineScheduler::WaitSeconds(uint64_t root, std::coroutine_handle<> leaf, double seconds) {
    // Counts from the frame's time: at now_ = 10, a wait of 0.5 wakes in the first frame whose
    // time is 10.5 or later.
    delayedStaging_.push_back({now_ + seconds, nextSeq_++, {root, leaf}});
}

void RoutineScheduler::WaitFixedStep(uint64_t root, std::coroutine_handle<> leaf) {
    fixed_.push_back({root, leaf});
}

void RoutineScheduler::WaitEndOfFrame(uint64_t root, std::coroutine_handle<> leaf) {
    endOfFrame_.push_back({root, leaf});
}

void RoutineScheduler::WaitUntil(uint64_t root, std::coroutine_handle<> leaf,
                                 std::function<bool()> predicate) {
    untilStaging_.push_back({{root, leaf}, std::move(predicate)});
}

void RoutineScheduler::RunFixedStep() {
    if (fixed_.empty())
        return;
    std::vector<Waiter> due;
    // Swapping first means a routine that waits for a fixed step again lands in the emptied queue
    // and resumes at the next one, not in this loop.
    due.swap(fixed_);
    for (const Waiter& w : due)
        Resume(w);
}

void RoutineScheduler::RunFrameStep() {
    if (!nextFrame_.empty()) {
        std::vector<Waiter> due;
        due.swap(nextFrame_);
        for (const Waiter& w : due)
            Resume(w);
    }
    // Waits registered while this runs are staged, so the heap only holds
    // waits from earlier frames and the loop ends.
    while (!delayed_.empty() && delayed_.top().wake <= now_) {
        const Waiter w = delayed_.top().waiter;
        delayed_.pop();
        Resume(w);
    }
    if (!until_.empty()) {
        std::vector<Predicate> waiting;
        waiting.swap(until_);
        for (Predicate& p : waiting) {
            auto it = states_.find(p.waiter.root);
            if (it == states_.end() || it->second.stopped)
                continue;
            // Checked before the predicate runs, since the predicate may use the owner.
            if (it->second.owner && !it->second.owner->alive) {
                Finish(p.waiter.root);
                continue;
            }
            bool ready = false;
            // An empty predicate counts as fulfilled. One that fails ends its routine instead of
            // being asked again each frame.
            const bool asked = Guard([&] { ready = !p.predicate || p.predicate(); },
                                     [&] {
                                         return fmt::format("Routine of '{}' failed in its wait condition",
                                                            it->second.ownerName);
                                     });
            if (!asked) {
                Finish(p.waiter.root);
                continue;
            }
            if (ready) {
                Resume(p.waiter);
            } else {
                until_.push_back(std::move(p));
            }
        }
    }
}

void RoutineScheduler::RunEndOfFrame() {
    // Waits for the end of frame registered here belong to the next frame.
    while (!endOfFrame_.empty()) {
        std::vector<Waiter> due;
        due.swap(endOfFrame_);
        for (const Waiter& w : due)
            Resume(w);
        if (!endOfFrame_.empty()) {
            // Setting these aside empties endOfFrame_, so the loop ends after one pass.
            endOfFrameNext_.insert(endOfFrameNext_.end(), endOfFrame_.begin(), endOfFrame_.end());
            endOfFrame_.clear();
        }
    }
}

void RoutineScheduler::BeginFrame(double now) {
    now_ = now;
    nextFrame_.insert(nextFrame_.end(), nextFrameStaging_.begin(), nextFrameStaging_.end());
    nextFrameStaging_.clear();
    for (Delayed& d : delayedStaging_)
        delayed_.push(d);
    delayedStaging_.clear();
    for (Predicate& p : untilStaging_)
        until_.push_back(std::move(p));
    untilStaging_.clear();
}

void RoutineScheduler::EndFrame() {
    // Brings back the waits RunEndOfFrame set aside; without this call they would never be served.
    endOfFrame_.insert(endOfFrame_.end(), endOfFrameNext_.begin(), endOfFrameNext_.end());
    endOfFrameNext_.clear();
}

}  // namespace engine
