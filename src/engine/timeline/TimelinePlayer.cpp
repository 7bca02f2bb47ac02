/*
 * Plays a sequence of tracks on bound entities. Play starts a pass, Bind resolves one target per
 * track, and Advance moves the time, fires the calls it passed through FireCalls and then writes
 * the sampled values with Apply. `targets_` and `fired_` run parallel to the sequence's tracks.
 * `cursor_` is the time up to which calls have been handled, with -1 meaning that even those at 0
 * are due. `generation_` changes when a pass begins or is stopped, which lets FireCalls notice
 * that a called method has replaced the pass it was running.
 */
#include "engine/timeline/TimelinePlayer.h"

#include <algorithm>

#include "engine/core/EngineContext.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/reflect/PersistentCall.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/timeline/Timelines.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine::reflect {
const std::vector<std::pair<std::string, int>>* EnumNames<timeline::WrapMode>::Get() {
    static const std::vector<std::pair<std::string, int>> names = {{"Hold", 0}, {"Loop", 1}, {"None", 2}};
    return &names;
}
}  // namespace engine::reflect

namespace engine::timeline {

LIMBER_REFLECT_STRUCT(TimelineBinding);
LIMBER_REFLECT_CLASS(TimelinePlayer, engine::Behaviour);

void TimelineBinding::Reflect(reflect::Registrar<TimelineBinding>& r) {
    r.Field("track", &TimelineBinding::track).Field("target", &TimelineBinding::target);
}

void TimelinePlayer::Reflect(reflect::Registrar<TimelinePlayer>& r) {
    r.Field("playableAsset", &TimelinePlayer::asset_)
        .Field("playOnAwake", &TimelinePlayer::playOnAwake)
        .Field("wrapMode", &TimelinePlayer::wrapMode)
        .Field("bindings", &TimelinePlayer::bindings);
    r.Method("Play", &TimelinePlayer::Play)
        .Method("Stop", &TimelinePlayer::Stop)
        .Method("Pause", &TimelinePlayer::Pause)
        .Method("Resume", &TimelinePlayer::Resume)
        .Method("Evaluate", &TimelinePlayer::Evaluate);
}

void TimelinePlayer::Awake() {
    Timelines::Current().Add(this);
    if (playOnAwake && asset_)
        Play();
}

void TimelinePlayer::OnDestroy() {
    if (auto* context = EngineContext::Current(); context && context->Find<Timelines>())
        context->Find<Timelines>()->Remove(this);
}

void TimelinePlayer::SetPlayableAsset(TimelineSequence* sequence) {
    // Stop changes the generation, so a call that swaps the sequence ends the FireCalls it came
    // from. Clearing `bound_` below makes the next Bind resolve targets for the new tracks.
    Stop();
    asset_ = Ref<TimelineSequence>(sequence);
    bound_ = false;
    fired_.clear();
}

double TimelinePlayer::Duration() const {
    const TimelineSequence* s = asset_.Get();
    return s ? s->Duration() : 0.0;
}

// A paused player carries on in the same pass, so calls already fired stay fired. One at its end
// starts over from 0, even while still Playing as Hold leaves it; one playing partway through is
// left alone. No values are written until the next Advance or Evaluate.
void TimelinePlayer::Play() {
    if (!asset_) {
        Log::Warning("TimelinePlayer on '{}' was asked to play without a sequence", GetEntity()->Name());
        return;
    }
    if (state_ == PlayState::Paused) {
        state_ = PlayState::Playing;
        return;
    }
    const double duration = Duration();
    const bool atEnd = time_ >= duration;
    if (state_ == PlayState::Playing && !atEnd)
        return;
    if (atEnd)
        time_ = 0;
    state_ = PlayState::Playing;
    BeginPass();
}

// Rewinds without writing values, so targets keep what they last showed. The new generation makes
// a FireCalls in progress return false.
void TimelinePlayer::Stop() {
    state_ = PlayState::Stopped;
    time_ = 0;
    cursor_ = -1;
    ++generation_;
}

void TimelinePlayer::Pause() {
    if (state_ == PlayState::Playing)
        state_ = PlayState::Paused;
}

void TimelinePlayer::Resume() {
    if (state_ == PlayState::Paused)
        state_ = PlayState::Playing;
}

void TimelinePlayer::SetTime(double seconds) {
    time_ = std::clamp(seconds, 0.0, std::max(Duration(), 0.0));
    // While playing, calls at or before the new time count as passed and won't fire. `fired_` is
    // left alone, so seeking back doesn't repeat calls this pass has already made.
    cursor_ = time_;
}

void TimelinePlayer::BeginPass() {
    ++generation_;
    Bind();
    // A pass from time 0 includes the calls at 0; one from a set time
    // begins after it, as the seek there did.
    cursor_ = time_ > 0 ? time_ : -1;
    for (auto& track : fired_)
        std::fill(track.begin(), track.end(), 0);
}

// Runs once per sequence: later changes to `bindings` or the hierarchy have no effect until
// `bound_` is cleared.
void TimelinePlayer::Bind() {
    if (bound_)
        return;
    bound_ = true;
    targets_.clear();
    fired_.clear();
    const TimelineSequence* sequence = asset_.Get();
    if (!sequence)
        return;
    Entity* self = GetEntity();
    for (const TimelineTrack& track : sequence->tracks) {
        Entity* target = nullptr;
        const auto binding = std::find_if(bindings.begin(), bindings.end(), [&](const TimelineBinding& b) {
            return b.track == track.BindingName();
        });
        // A matching binding decides even when its target is null; the track is then skipped, with
        // no search below the player.
        if (binding != bindings.end()) {
            target = binding->target.Get();
        } else if (track.target.empty()) {
            target = self;
        } else if (Transform* found = self->GetTransform().Find(track.target)) {
            target = found->GetEntity();
        }
        if (!target) {
            Log::Warning(
                "TimelinePlayer on '{}': track '{}' of '{}' drives '{}', which is neither bound nor "
                "below the player; the track is skipped",
                self->Name(), track.BindingName(), sequence->Path(), track.target);
        }
        // A null target is stored too, so index i means the same track in `targets_`, `fired_` and
        // the sequence.
        targets_.emplace_back(target);
        fired_.emplace_back(track.calls.size(), 0);
    }
}

Entity* TimelinePlayer::BoundEntity(size_t track) {
    Bind();
    return track < targets_.size() ? targets_[track].Get() : nullptr;
}

void TimelinePlayer::Evaluate() {
    if (!asset_)
        return;
    Bind();
    Apply(std::min(time_, Duration()));
}

void TimelinePlayer::RunDeferredEvaluation() {
    deferred_ = false;
    Evaluate();
}

void TimelinePlayer::Apply(double time) {
    const TimelineSequence* sequence = asset_.Get();
    if (!sequence)
        return;
    const double duration = sequence->Duration();
    for (size_t i = 0; i < sequence->tracks.size() && i < targets_.size(); ++i) {
        const TimelineTrack& track = sequence->tracks[i];
        Entity* target = targets_[i].Get();
        if (!target)
            continue;
        switch (track.kind) {
            case TrackKind::Activation: {
                // An interval includes its start but not its end, except at the end of the
                // sequence. With a duration of 2, 0 to 1 is inactive at 1, while 1 to 2 is still
                // active at 2, so a held last frame keeps it shown.
                const bool active = std::any_of(
                    track.intervals.begin(), track.intervals.end(), [&](const TimelineInterval& in) {
                        return time >= in.start &&
                               (time < in.end || (in.end >= duration && time >= duration));
                    });
                if (target->ActiveSelf() != active)
                    target->SetActive(active);
                break;
            }
            case TrackKind::Transform: {
                Transform& t = target->GetTransform();
                if (!track.position.Empty()) {
                    const Vec3 p = track.position.Sample(time);
                    t.SetLocalPosition(p);
                    // Layout ignores a UI element's transform position: the
                    // keys move it in canvas units instead.
                    if (auto* rect = target->GetComponent<RectTransform>())
                        rect->anchoredPosition = {p.x, p.y};
                }
                if (!track.rotation.Empty())
                    t.SetLocalEulerAngles(track.rotation.Sample(time));
                if (!track.scale.Empty())
                    t.SetLocalScale(track.scale.Sample(time));
                break;
            }
            case TrackKind::Color: {
                const Color c = track.color.Sample(time);
                // A sprite's own tint first: it keeps sprites sharing one material.
                if (auto* sprite = target->GetComponent<SpriteRenderer>())
                    sprite->color = c;
                else if (auto* renderer = target->GetComponent<Renderer>())
                    renderer->GetMaterial()->SetColor(c);
                else if (auto* graphic = target->GetComponent<Graphic>())
                    graphic->color = c;
                break;
            }
            case TrackKind::Calls:
                break;
        }
    }
}

namespace {

// No component name means the entity itself. Otherwise the first component that casts to the named
// type is used; an unknown type and a missing component both give null.
Object* CallTarget(Entity& entity, const TimelineCall& call) {
    if (call.component.empty())
        return &entity;
    const reflect::ClassInfo* info = reflect::TypeRegistry::Instance().Find(call.component);
    if (!info)
        return nullptr;
    for (const auto& component : entity.Components()) {
        if (info->cast(component.get()))
            return component.get();
    }
    return nullptr;
}

}  // namespace

// Fires the calls later than `from`, up to and including `to`: a call at 0.5 runs in the step from
// 0.25 to 0.5 and not in the next one. Returns false when the pass is no longer the caller's to
// continue; Advance must then return at once without touching the player.
bool TimelinePlayer::FireCalls(double from, double to) {
    const TimelineSequence* sequence = asset_.Get();
    if (!sequence)
        return false;
    const long generation = generation_;
    const auto alive = LivenessFlag();
    // Calls of all tracks in time order (tracks in order on ties), so a frame
    // that jumps over several runs them as playback would have met them.
    for (;;) {
        size_t bestTrack = 0;
        size_t bestCall = 0;
        double bestTime = 0;
        bool found = false;
        for (size_t i = 0; i < sequence->tracks.size() && i < fired_.size(); ++i) {
            const TimelineTrack& track = sequence->tracks[i];
            if (track.kind != TrackKind::Calls)
                continue;
            for (size_t k = 0; k < track.calls.size() && k < fired_[i].size(); ++k) {
                const double t = track.calls[k].time;
                if (fired_[i][k] || t <= from || t > to || (found && t >= bestTime))
                    continue;
                bestTrack = i;
                bestCall = k;
                bestTime = t;
                found = true;
            }
        }
        if (!found)
            return true;
        // Marked before anything can `continue`; otherwise a call with no target would be picked
        // again forever.
        fired_[bestTrack][bestCall] = 1;
        Entity* target = targets_[bestTrack].Get();
        if (!target)
            continue;
        const TimelineCall& call = sequence->tracks[bestTrack].calls[bestCall];
        Object* object = CallTarget(*target, call);
        if (!object) {
            Log::Error("TimelinePlayer on '{}': '{}' has no {} to call {} on", GetEntity()->Name(),
                       target->Name(), call.component, call.method);
            continue;
        }
        PersistentCall wired;
        wired.target = Ref<Object>(object);
        wired.method = call.method;
        wired.boolArgument = call.boolArgument;
        wired.intArgument = call.intArgument;
        wired.floatArgument = call.floatArgument;
        wired.stringArgument = call.stringArgument;
        InvokePersistentCall(wired, this);
        // The called method may have destroyed the player, so `alive` is read first and members
        // only after it. A new generation covers a restart or Stop, the state check a Pause.
        if (!alive->alive || generation != generation_ || state_ != PlayState::Playing)
            return false;
    }
}

void TimelinePlayer::Advance(double deltaTime) {
    if (state_ != PlayState::Playing || !asset_)
        return;
    Bind();
    const double duration = Duration();
    if (duration <= 0) {
        // Nothing to move through: the pass is its first instant, held.
        time_ = 0;
        if (!FireCalls(cursor_, 0))
            return;
        cursor_ = 0;
        Apply(0);
        if (wrapMode == WrapMode::None)
            Stop();
        return;
    }
    time_ += deltaTime;
    if (time_ < duration) {
        if (!FireCalls(cursor_, time_))
            return;
        cursor_ = time_;
        Apply(time_);
        return;
    }
    if (wrapMode != WrapMode::Loop) {
        // Pinned to the end, a Hold player stays Playing: each later frame comes back here, finds
        // no call after the cursor and writes the last values again. A call at the end that
        // invokes Play starts a new pass, and FireCalls then returns false.
        time_ = duration;
        if (!FireCalls(cursor_, duration))
            return;
        cursor_ = duration;
        Apply(duration);
        if (wrapMode == WrapMode::None)
            Stop();
        return;
    }
    // One turn per end reached. With a duration of 2, time 1.5 and a step of 3, time is 4.5: calls
    // after 1.5 up to 2 fire, then a whole pass from 0 to 2, then 0 to 0.5 after the loop. Values
    // are written once, at 0.5.
    while (time_ >= duration) {
        if (!FireCalls(cursor_, duration))
            return;
        time_ -= duration;
        ++generation_;
        cursor_ = -1;
        for (auto& track : fired_)
            std::fill(track.begin(), track.end(), 0);
    }
    if (!FireCalls(cursor_, time_))
        return;
    cursor_ = time_;
    Apply(time_);
}

}  // namespace engine::timeline
