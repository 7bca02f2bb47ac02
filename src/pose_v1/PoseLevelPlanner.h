#pragma once
// Plays a first-version level for the autoplay, only through the pointer,
// as a person would: waits while the level is not in GamePlay (before the
// first tap's effect, through a silhouette change, after the finish), then
// one limb at a time presses on the limb's marker, drags it in steps to its
// target in the current silhouette, holds the finger there until the
// lagging limb has arrived and lets go, and waits for the snap or the
// return before the next one.
//
// Now and then, with a chance drawn per level from the seeded generator
// (now and then a clumsy level with many misses), a drag is released on
// purpose outside the target's radius: the limb slides
// back and the level counts an attempt, so attempts and reward tiers vary
// from seed to seed. In a tutorial level the right foot goes first (the
// other limbs cannot be grabbed until it is placed).
//
// A press that grabs another limb than the one aimed at (two markers
// overlapping on the screen) drags the limb it did grab; a press that grabs
// nothing is lifted again, which costs nothing.
#include <cstdint>

#include "autoplay/LevelPlanner.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace pose_v1 {

class EffectorSystem;
class InverseKinematicHandler;
class LevelController;
class MovingPoint;
class SilhouettesHandler;

class PoseLevelPlanner final : public autoplay::LevelPlanner {
  public:
    static constexpr const char* Name = "pose_v1";
    // Frames of uninterrupted GamePlay before the first press: colliders
    // enabled in a state change join the physics world at its next step.
    static constexpr int SettleFrames = 3;
    // Screen pixels the finger travels per frame at most while dragging.
    static constexpr float DragPixelsPerFrame = 24.f;
    // Seconds a held limb may take to reach the finger before it is let go
    // wherever it is (a target out of the limb's reach).
    static constexpr double HoldPatienceSeconds = 4.0;
    // A level's chance that a drag misses on purpose: mostly small, and on
    // one level in ClumsyLevelShare large enough that a long level drops a
    // reward tier.
    static constexpr float MinMissChance = 0.05f;
    static constexpr float MaxMissChance = 0.3f;
    static constexpr float ClumsyLevelShare = 0.3f;
    static constexpr float MinClumsyMissChance = 0.5f;
    static constexpr float MaxClumsyMissChance = 0.7f;

    bool CanPlay(const engine::Scene& scene) const override;
    void OnFrame(autoplay::PlanFrame& frame) override;
    // The level's own count while it is loaded; the last one seen after.
    int Attempts() const override;

    // Drags begun and drags released outside the target on purpose.
    int Drags() const { return drags_; }
    int Misses() const { return misses_; }

  private:
    enum class Phase { Looking, Pressed, Holding, Released };

    bool Bind(const engine::Scene& scene);
    bool LevelReady();
    void Look(autoplay::PlanFrame& frame);
    void Press(autoplay::PlanFrame& frame);
    void Hold(autoplay::PlanFrame& frame);
    void LetGo(autoplay::PlanFrame& frame);
    // The marker to drag next: the right foot first while the tutorial
    // holds the others; otherwise one drawn from those that can be grabbed.
    MovingPoint* ChooseMarker(autoplay::PlanFrame& frame) const;
    // A screen point on the marker that a touch ray would meet it at, if any.
    bool PickPoint(const MovingPoint& marker, engine::Vec2& out) const;
    // Where to let go: the target, or a point off it when this drag misses.
    void ChooseAim(autoplay::PlanFrame& frame, const MovingPoint& marker);
    void QueueMoves(autoplay::PlanFrame& frame, const MovingPoint& marker) const;

    engine::Ref<EffectorSystem> checker_;
    engine::Ref<LevelController> flow_;
    engine::Ref<InverseKinematicHandler> dragger_;
    engine::Ref<SilhouettesHandler> silhouettes_;
    bool bound_ = false;

    Phase phase_ = Phase::Looking;
    int readyFrames_ = 0;
    float missChance_ = -1.f;  // drawn on the first frame
    engine::Ref<MovingPoint> marker_;
    engine::Vec2 press_{0, 0};   // where the finger went down
    engine::Vec3 aim_{0, 0, 0};  // world x-y to let go at, at the marker's depth
    engine::Vec3 target_{0, 0, 0};
    bool missing_ = false;
    double since_ = 0;  // level seconds when the current phase began
    int attempts_ = 0;
    int drags_ = 0;
    int misses_ = 0;
};

}  // namespace pose_v1
