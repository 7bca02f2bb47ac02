/*
 * Drives the players from two runtime hooks, each walking one shared list of pointers it does not
 * own. Player code run by a walk may add or remove players, so both walks go by index up to a
 * count taken beforehand and skip cleared entries.
 */
#include "engine/timeline/Timelines.h"

#include <algorithm>
#include <memory>

#include "engine/core/EngineContext.h"
#include "engine/core/Runtime.h"
#include "engine/timeline/TimelinePlayer.h"

namespace engine::timeline {

Timelines::Timelines() : Timelines(Runtime::Current()) {}

// The hooks capture this, so the destructor must remove them, and the runtime has to outlive this
// object.
Timelines::Timelines(Runtime& runtime) : runtime_(&runtime) {
    advanceHook_ = runtime.AddHook(FramePhase::Timeline, [this] { AdvanceAll(); });
    deferredHook_ = runtime.AddHook(FramePhase::EndOfFrame, [this] { EvaluateDeferred(); });
}

Timelines::~Timelines() {
    runtime_->RemoveHook(advanceHook_);
    runtime_->RemoveHook(deferredHook_);
}

Timelines& Timelines::Current() {
    EngineContext& context = EngineContext::Require();
    if (Timelines* found = context.Find<Timelines>())
        return *found;
    return context.Provide(std::make_unique<Timelines>(context.GetRuntime()));
}

// A repeated Add is ignored; a second entry would advance the player twice a frame.
void Timelines::Add(TimelinePlayer* player) {
    if (std::find(players_.begin(), players_.end(), player) == players_.end())
        players_.push_back(player);
}

void Timelines::Remove(TimelinePlayer* player) {
    const auto it = std::find(players_.begin(), players_.end(), player);
    if (it == players_.end())
        return;
    // Erasing now would shift later players down and make the running walk skip one.
    if (walking_ > 0) {
        *it = nullptr;
        holes_ = true;
    } else {
        players_.erase(it);
    }
}

void Timelines::AdvanceAll() {
    const double dt = runtime_->Time().deltaTime;
    ++walking_;
    // Players appended during the walk lie past this count.
    const size_t count = players_.size();
    for (size_t i = 0; i < count; ++i) {
        TimelinePlayer* p = players_[i];
        if (p && p->State() == PlayState::Playing && p->IsActiveAndEnabled())
            p->Advance(dt);
    }
    --walking_;
    Compact();
}

void Timelines::EvaluateDeferred() {
    ++walking_;
    const size_t count = players_.size();
    for (size_t i = 0; i < count; ++i) {
        if (TimelinePlayer* p = players_[i]; p && p->DeferredEvaluationPending())
            p->RunDeferredEvaluation();
    }
    --walking_;
    Compact();
}

// walking_ is a counter, so a nested walk leaves the clearing to the outermost.
void Timelines::Compact() {
    if (walking_ > 0 || !holes_)
        return;
    std::erase(players_, nullptr);
    holes_ = false;
}

}  // namespace engine::timeline
