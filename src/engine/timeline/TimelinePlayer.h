#pragma once
// Plays a sequence (TimelineSequence) on the entities below its own: binds
// each track to an entity, moves its time with the game's scaled frame time
// in the Timeline phase (after animation, before tweens) while its entity is
// active and it is enabled, and applies the tracks at that time.
//
//   {"type": "TimelinePlayer", "fields": {"playableAsset": {"asset": "sequences/tutorial_hand.json"},
//    "playOnAwake": false, "wrapMode": "Loop",
//    "bindings": [{"track": "rope", "target": {"ref": "rope"}}]}}
//
// States: Stopped (time 0 after Stop), Playing, Paused.
//   Play()    Paused: goes on from where it paused. Playing: nothing, unless
//             it holds the end of the sequence; then, as from Stopped, a
//             new pass starts, from the set time (0 after Stop or when the
//             set time is at or past the end).
//   Stop()    time 0, Stopped; driven objects keep their last values.
//   Pause() / Resume()  only from Playing / Paused.
//   SetPlayableAsset(s) stops the player; the new sequence's tracks are
//             bound (bindings list, then paths) when it first plays or
//             evaluates, so bindings change with the next assignment.
// At the end of the sequence the wrap mode decides: Hold stays Playing at
// the end; Loop starts the next pass; None applies the end, then stops.
//
// Time. `Time()` is a double in seconds; `SetTime(t)` is a seek, clamped to
// [0, duration], that applies nothing until the next frame's playback or an
// Evaluate. `Evaluate()` applies the tracks at the current time now;
// `DeferredEvaluate()` does so in the frame's EndOfFrame phase (after
// rendering), once however often it was asked for in the frame.
//
// Method calls fire during playback only, each at most once per pass: when
// a frame's playback moves from t0 to t1, the calls of the pass not fired yet
// with a time in (t0, t1] fire in time order, so a long frame that jumps
// past a call still fires it (a call at time 0 fires on the first frame of
// a pass). A seek fires nothing: the calls it skips over stay unfired, and
// a seek back never re-arms a call that already fired in this pass. A new
// pass (a loop's wrap, or Play starting anew) re-arms every call. A call
// that stops the player or swaps its sequence ends the frame's calls.
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Entity.h"
#include "engine/reflect/Reflect.h"
#include "engine/timeline/TimelineSequence.h"

namespace engine::timeline {

enum class WrapMode : int { Hold, Loop, None };
enum class PlayState : int { Stopped, Playing, Paused };

struct TimelineBinding {
    std::string track;  // a track's name (or its target path when it has none)
    Ref<Entity> target;
    static void Reflect(reflect::Registrar<TimelineBinding>& r);
};

class TimelinePlayer final : public Behaviour {
  public:
    bool playOnAwake = true;
    WrapMode wrapMode = WrapMode::Hold;
    std::vector<TimelineBinding> bindings;

    TimelineSequence* PlayableAsset() const { return asset_.Get(); }
    void SetPlayableAsset(TimelineSequence* sequence);

    void Play();
    void Stop();
    void Pause();
    void Resume();
    PlayState State() const { return state_; }

    double Time() const { return time_; }
    void SetTime(double seconds);
    // The sequence's duration; 0 without one.
    double Duration() const;

    void Evaluate();
    void DeferredEvaluate() { deferred_ = true; }
    bool DeferredEvaluationPending() const { return deferred_; }

    // The entity a track of the current sequence drives, or null.
    Entity* BoundEntity(size_t track);

    // The frame's work, called by the Timeline and EndOfFrame hooks.
    void Advance(double deltaTime);
    void RunDeferredEvaluation();

    void Awake() override;
    void OnDestroy() override;

    static void Reflect(reflect::Registrar<TimelinePlayer>& r);

  private:
    void Bind();
    void BeginPass();
    void Apply(double time);
    // Fires the unfired calls in (from, to]; false when a call stopped the
    // player, swapped its sequence or destroyed it.
    bool FireCalls(double from, double to);

    Ref<TimelineSequence> asset_;
    PlayState state_ = PlayState::Stopped;
    double time_ = 0;
    double cursor_ = -1;  // playback reached here in this pass; calls after it are due
    bool deferred_ = false;
    bool bound_ = false;
    long generation_ = 0;                   // changes with every stop, pass and sequence
    std::vector<Ref<Entity>> targets_;      // per track
    std::vector<std::vector<char>> fired_;  // per track, per call: fired in this pass
};

}  // namespace engine::timeline

namespace engine::reflect {
template <>
struct EnumNames<timeline::WrapMode> {
    static const std::vector<std::pair<std::string, int>>* Get();
};
}  // namespace engine::reflect
