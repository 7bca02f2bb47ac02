#pragma once
// The autoplay's player of rope levels. It plays only through pointer
// events, as a person does: it picks a limb that is not yet placed (an arm
// while one is free: the figure hangs from its hands, and legs placed first
// can hold the body too far over for the last arm), presses on the limb's
// rope a little above the limb end (the end particle itself is held by the
// limb and cannot be pulled), steers the drag frame by frame so that the
// limb goes towards its target and lets go once the limb is well inside the
// snap radius. A drag that does not get there in time is let go where it is
// and tried again; a limb that got stuck short of its target is brought
// round by a way point beside it next time (from above, from its rope's
// top, from outside, from below), as a hand tries another way.
//
// Now and then (drawn from the autoplay's seeded generator, so a seed
// repeats a run and seeds differ) it lets go early on purpose, far from the
// target; on some poses it keeps missing a limb whose circle is hidden
// until the level offers a hint.
// When the hint view's button can be pressed (an advert is available) while
// a hint is on offer and a target circle of an unplaced limb is hidden, it
// presses it and waits for the advert to end.
//
// It reads the scene to plan (targets, limb positions, rope particles), but
// never writes it. Attempts are the releases it made while the level was in
// play, each of which the level counts as one correct or wrong attempt.
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "autoplay/LevelPlanner.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "pose_v1/BodyPart.h"

namespace engine {
class Rope;
}

namespace rope_v2 {

class HintHandler;
class LevelController;
class RopeAttach;
class RopeMover;

class RopeLevelPlanner final : public autoplay::LevelPlanner {
  public:
    static constexpr const char* Name = "rope_v2";
    // Chance that a drag is let go early on purpose.
    static constexpr float MissChance = 0.2f;
    // Chance that a pose is played badly until a hint is offered.
    static constexpr float StruggleChance = 0.4f;
    // Misses a struggling pose makes at most before it plays properly.
    static constexpr int StruggleMisses = 5;
    // Frames a drag may take before it is let go and tried again.
    static constexpr int DragPatienceFrames = 360;
    // Frames a drag may go without getting the limb closer.
    static constexpr int StuckFrames = 120;
    // A release comes once the limb is inside this share of the snap radius.
    static constexpr float ReleaseShare = 0.5f;
    // Presses of the hint button a pose at most (an advert may fail).
    static constexpr int HintPressesPerPose = 3;
    // How far a detour's way point lies from the target, and how long the
    // limb is pulled towards it at most.
    static constexpr float DetourReach = 0.4f;
    static constexpr int DetourFrames = 90;

    bool CanPlay(const engine::Scene& scene) const override;
    void OnFrame(autoplay::PlanFrame& frame) override;
    int Attempts() const override { return attempts_; }

    int HintsTaken() const { return hintsTaken_; }

  private:
    struct Drag {
        engine::Ref<RopeAttach> limb;
        engine::Ref<RopeMover> mover;
        int particle = -1;
        int frames = 0;
        bool miss = false;
        int missAfter = 0;  // frames into a missing drag to let go
        engine::Vec2 pointer{0, 0};
        engine::Vec3 missBy{0};    // where a missing drag aims, from the target
        engine::Vec3 integral{0};  // the steering's accumulated error
        float best = 1e9f;         // the limb's nearest yet to its target
        int sinceBest = 0;         // frames since it got nearer
        // A way point beside the target, from it, that the limb is pulled
        // to first (zero: straight to the target); a limb that got stuck
        // is brought round by another way next time.
        engine::Vec3 detour{0};
        bool detouring = false;
        bool stuck = false;  // let go without getting inside
    };

    bool Gather(engine::Scene& scene);
    // The way point of the n-th detour (from 1) of `limb`, from its target.
    engine::Vec3 Detour(const RopeAttach& limb, const engine::Rope& rope, int n) const;
    bool InPlay() const;
    bool TakeHint(autoplay::PlanFrame& frame);
    // A circle of an unplaced limb (of `part`, or of any) is hidden.
    bool CircleHidden(std::optional<pose_v1::BodyPart> part) const;
    bool StartDrag(autoplay::PlanFrame& frame);
    void SteerDrag(autoplay::PlanFrame& frame);
    void Release(autoplay::PlanFrame& frame);
    void OnNewPose(autoplay::PlanFrame& frame);

    engine::Ref<LevelController> controller_;
    engine::Ref<HintHandler> hints_;
    std::vector<engine::Ref<RopeMover>> movers_;
    std::vector<engine::Ref<RopeAttach>> limbs_;
    float snapRadius_ = 0.2f;
    bool gathered_ = false;

    bool dragging_ = false;
    Drag drag_;
    int attempts_ = 0;
    int hintsTaken_ = 0;   // presses of the hint button
    int hintPresses_ = 0;  // in the current pose
    int64_t hintPressFrame_ = -1000000;
    int waitFrames_ = 0;  // frames to look before the next move

    // The pose being played (the pose data's silhouette number).
    int pose_ = -1;
    bool struggling_ = false;
    int struggleMisses_ = 0;
    // Drags of each limb in this pose that got stuck short of the target,
    // by instance id.
    std::map<int64_t, int> stuck_;
};

}  // namespace rope_v2
