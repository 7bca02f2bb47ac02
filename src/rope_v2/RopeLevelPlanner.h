#pragma once
// The autoplay's player of rope levels. It plays only through pointer
// events, as a person does: it picks a limb that is not yet placed, presses
// on the limb's rope a little above the limb end (the end particle itself
// is held by the limb and cannot be pulled), steers the drag frame by frame
// so that the limb goes towards its target and lets go once the limb is
// well inside the snap radius. A drag that does not get there in time is
// let go where it is and tried again.
//
// Now and then (drawn from the autoplay's seeded generator, so a seed
// repeats a run and seeds differ) it lets go early on purpose, far from the
// target; on some poses it keeps missing until the level offers a hint.
// When the hint view's button can be pressed (an advert is available) while
// a hint is on offer and a target circle of an unplaced limb is hidden, it
// presses it and waits for the advert to end.
//
// It reads the scene to plan (targets, limb positions, rope particles), but
// never writes it. Attempts are the releases it made while the level was in
// play, each of which the level counts as one correct or wrong attempt.
#include <cstdint>
#include <vector>

#include "autoplay/LevelPlanner.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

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
    };

    bool Gather(engine::Scene& scene);
    bool InPlay() const;
    bool TakeHint(autoplay::PlanFrame& frame);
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
};

}  // namespace rope_v2
