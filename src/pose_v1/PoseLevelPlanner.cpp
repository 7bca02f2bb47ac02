#include "pose_v1/PoseLevelPlanner.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Entity.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "pose_v1/Effector.h"
#include "pose_v1/EffectorSystem.h"
#include "pose_v1/InverseKinematicHandler.h"
#include "pose_v1/LevelController.h"
#include "pose_v1/MovingPoint.h"
#include "pose_v1/SilhouettesHandler.h"

namespace pose_v1 {
namespace {

using engine::Vec2;
using engine::Vec3;

float DistanceXY(const Vec3& a, const Vec3& b) {
    return engine::math::Distance(Vec2{a.x, a.y}, Vec2{b.x, b.y});
}

// Where the finger must be for the marker to come to rest at `markerXY`:
// the drag handler puts the effector under the finger at the effector's own
// depth, and the marker rides on it at a fixed offset.
std::optional<Vec2> FingerFor(const Vec3& markerXY, const MovingPoint& marker) {
    const Effector* effector = marker.effector.Get();
    const Vec3 at = effector ? effector->Position() : marker.Position();
    const Vec3 offset = marker.Position() - at;
    return autoplay::WorldToScreen({markerXY.x - offset.x, markerXY.y - offset.y, at.z});
}

bool OnScreen(const Vec2& p, float margin) {
    return p.x >= margin && p.y >= margin && p.x <= engine::Screen::Width() - margin &&
           p.y <= engine::Screen::Height() - margin;
}

// A limb the finger can take: not placed, not sliding into place or back.
bool Grabbable(const MovingPoint& marker) {
    const Effector* e = marker.effector.Get();
    return e && e->state != EffectorState::Saved && !e->moving && !e->touchHeld;
}

// Fractions of the way into the marker's collider, on its screen disc,
// tried when its centre is covered by another marker.
constexpr float kPickOffsets[][2] = {{0, 0},       {0.6f, 0},     {-0.6f, 0},    {0, 0.6f},     {0, -0.6f},
                                     {0.4f, 0.4f}, {-0.4f, 0.4f}, {0.4f, -0.4f}, {-0.4f, -0.4f}};

// How far a hit's release may lie from the target, as a share of the
// radius: well inside, so the lag of the last frames cannot carry it out.
constexpr float kHitShare = 0.4f;
// How close a held limb comes to the finger before a release counts as
// where the finger is (world units).
constexpr float kSettledDistance = 0.03f;
// The range of a deliberate miss, in radii from the target.
constexpr float kMissNear = 1.8f;
constexpr float kMissFar = 3.2f;
// A drag that would not leave the dead zone (the limb already on its
// target) goes by a point this far away first.
constexpr float kDetour = 0.15f;

}  // namespace

LIMBER_AUTOPLAY_PLANNER(PoseLevelPlanner, PoseLevelPlanner::Name);

bool PoseLevelPlanner::CanPlay(const engine::Scene& scene) const {
    return scene.FindActive(engine::Entity::IsA<EffectorSystem>()) != nullptr &&
           scene.FindActive(engine::Entity::IsA<InverseKinematicHandler>()) != nullptr;
}

int PoseLevelPlanner::Attempts() const {
    return checker_ ? checker_->Attempts() : attempts_;
}

bool PoseLevelPlanner::Bind(const engine::Scene& scene) {
    if (bound_)
        return checker_ && flow_ && dragger_;
    bound_ = true;
    checker_ = static_cast<EffectorSystem*>(scene.FindActive(engine::Entity::IsA<EffectorSystem>()));
    dragger_ = static_cast<InverseKinematicHandler*>(
        scene.FindActive(engine::Entity::IsA<InverseKinematicHandler>()));
    silhouettes_ =
        static_cast<SilhouettesHandler*>(scene.FindActive(engine::Entity::IsA<SilhouettesHandler>()));
    if (checker_)
        flow_ = checker_->GetComponent<LevelController>();
    return checker_ && flow_ && dragger_;
}

void PoseLevelPlanner::OnFrame(autoplay::PlanFrame& frame) {
    if (!Bind(frame.scene))
        return;
    attempts_ = checker_->Attempts();
    if (missChance_ < 0)
        missChance_ = frame.random.Value() < ClumsyLevelShare
                          ? frame.random.Range(MinClumsyMissChance, MaxClumsyMissChance)
                          : frame.random.Range(MinMissChance, MaxMissChance);
    if (frame.gestures.Busy())
        return;
    switch (phase_) {
        case Phase::Looking:
            Look(frame);
            return;
        case Phase::Pressed:
            Press(frame);
            return;
        case Phase::Holding:
            Hold(frame);
            return;
        case Phase::Released:
            LetGo(frame);
            return;
    }
}

bool PoseLevelPlanner::LevelReady() {
    const bool ready = flow_->state == LevelState::GamePlay && !checker_->FinishState() &&
                       !(silhouettes_ && silhouettes_->IsChangingPose());
    readyFrames_ = ready ? readyFrames_ + 1 : 0;
    return readyFrames_ > SettleFrames;
}

void PoseLevelPlanner::Look(autoplay::PlanFrame& frame) {
    if (!LevelReady())
        return;
    MovingPoint* marker = ChooseMarker(frame);
    if (!marker)
        return;
    Vec2 press;
    if (!PickPoint(*marker, press)) {
        // Covered everywhere: press its centre and drag whatever comes.
        const std::optional<Vec2> centre = autoplay::WorldToScreen(marker->Position());
        if (!centre)
            return;
        press = *centre;
    }
    marker_ = marker;
    press_ = press;
    frame.gestures.Down(press);
    phase_ = Phase::Pressed;
    since_ = frame.levelSeconds;
}

void PoseLevelPlanner::Press(autoplay::PlanFrame& frame) {
    // The press has been seen: the drag handler picks in the frame of the
    // touch-down.
    Effector* grabbed = dragger_->CurrentEffector();
    MovingPoint* marker = nullptr;
    if (grabbed) {
        for (MovingPoint* p : checker_->PointsToPlace())
            if (p->effector.Get() == grabbed)
                marker = p;
    }
    if (!marker) {
        // Nothing, or a limb this silhouette does not ask for: lift and look again.
        frame.gestures.Up();
        marker_ = nullptr;
        missing_ = false;
        phase_ = Phase::Released;
        since_ = frame.levelSeconds;
        return;
    }
    marker_ = marker;
    if (!checker_->TargetOf(*marker, target_)) {
        frame.gestures.Up();
        phase_ = Phase::Released;
        since_ = frame.levelSeconds;
        return;
    }
    ++drags_;
    ChooseAim(frame, *marker);
    QueueMoves(frame, *marker);
    phase_ = Phase::Holding;
    since_ = frame.levelSeconds;
}

void PoseLevelPlanner::ChooseAim(autoplay::PlanFrame& frame, const MovingPoint& marker) {
    const float radius = checker_->attachmentCheckerRadius;
    aim_ = {target_.x, target_.y, marker.Position().z};
    missing_ = frame.random.Value() < missChance_;
    if (!missing_)
        return;
    // A point off the target in a random direction that stays on the
    // screen; when none of a few tries does, this drag hits after all.
    for (int attempt = 0; attempt < 6; ++attempt) {
        Vec2 dir = frame.random.InsideUnitCircle();
        const float length = engine::math::Distance(dir, Vec2{0, 0});
        if (length < 0.2f)
            continue;
        dir = dir / length;
        const float reach = radius * frame.random.Range(kMissNear, kMissFar);
        const Vec3 off{target_.x + dir.x * reach, target_.y + dir.y * reach, aim_.z};
        const std::optional<Vec2> screen = FingerFor(off, marker);
        if (screen && OnScreen(*screen, 20.f)) {
            aim_ = off;
            return;
        }
    }
    missing_ = false;
}

void PoseLevelPlanner::QueueMoves(autoplay::PlanFrame& frame, const MovingPoint& marker) const {
    std::vector<Vec3> stops;
    if (DistanceXY(marker.Position(), aim_) < 2 * InverseKinematicHandler::kDeadZone)
        stops.push_back(marker.Position() + engine::math::Up * kDetour);
    stops.push_back(aim_);
    Vec2 from = press_;
    for (const Vec3& stop : stops) {
        const std::optional<Vec2> to = FingerFor(stop, marker);
        if (!to)
            continue;
        const int steps = std::clamp(
            static_cast<int>(std::ceil(engine::math::Distance(from, *to) / DragPixelsPerFrame)), 4, 60);
        for (int i = 1; i <= steps; ++i)
            frame.gestures.MoveTo(from + (*to - from) * (static_cast<float>(i) / steps));
        from = *to;
    }
}

void PoseLevelPlanner::Hold(autoplay::PlanFrame& frame) {
    MovingPoint* marker = marker_.Get();
    const Effector* effector = marker ? marker->effector.Get() : nullptr;
    const bool stillHeld = effector && dragger_->CurrentEffector() == effector;
    bool letGo = !stillHeld || flow_->state != LevelState::GamePlay ||
                 frame.levelSeconds - since_ > HoldPatienceSeconds;
    if (!letGo) {
        const Vec3 at = marker->Position();
        letGo = missing_ ? DistanceXY(at, aim_) < kSettledDistance &&
                               DistanceXY(at, target_) >= checker_->attachmentCheckerRadius
                         : DistanceXY(at, target_) < checker_->attachmentCheckerRadius * kHitShare;
    }
    if (!letGo)
        return;
    if (missing_)
        ++misses_;
    frame.gestures.Up();
    phase_ = Phase::Released;
    since_ = frame.levelSeconds;
}

void PoseLevelPlanner::LetGo(autoplay::PlanFrame& frame) {
    // The checker acts on a release in the frame after it; then the snap or
    // the return tween runs for moveToPositionTime. A person watches it end.
    if (frame.levelSeconds - since_ < checker_->moveToPositionTime + 0.1)
        return;
    marker_ = nullptr;
    phase_ = Phase::Looking;
}

MovingPoint* PoseLevelPlanner::ChooseMarker(autoplay::PlanFrame& frame) const {
    std::vector<MovingPoint*> candidates;
    for (MovingPoint* p : checker_->PointsToPlace()) {
        if (!Grabbable(*p))
            continue;
        Vec3 target;
        if (!checker_->TargetOf(*p, target))
            continue;
        if (checker_->tutorial && p->effector->part == BodyPart::RightFoot)
            return p;
        candidates.push_back(p);
    }
    if (candidates.empty())
        return nullptr;
    // Prefer a marker that a touch can reach uncovered.
    std::vector<MovingPoint*> reachable;
    Vec2 unused;
    for (MovingPoint* p : candidates)
        if (PickPoint(*p, unused))
            reachable.push_back(p);
    const std::vector<MovingPoint*>& from = reachable.empty() ? candidates : reachable;
    return from[frame.random.NextBelow(static_cast<uint32_t>(from.size()))];
}

bool PoseLevelPlanner::PickPoint(const MovingPoint& marker, Vec2& out) const {
    engine::Camera* camera = engine::Camera::Main();
    const std::optional<Vec2> centre = autoplay::WorldToScreen(marker.Position());
    if (!camera || !centre)
        return false;
    // The marker's screen radius: its collider's, or a small default.
    float worldRadius = 0.05f;
    if (const auto* sphere = marker.GetComponent<engine::SphereCollider>())
        worldRadius = sphere->Radius() * std::abs(marker.GetTransform().LossyScale().x);
    const std::optional<Vec2> edge = autoplay::WorldToScreen(marker.Position() + Vec3{worldRadius, 0, 0});
    const float pixels = edge ? engine::math::Distance(*edge, *centre) : 0.f;
    for (const auto& offset : kPickOffsets) {
        const Vec2 p{centre->x + offset[0] * pixels, centre->y + offset[1] * pixels};
        engine::RaycastHit hit;
        if (engine::Physics::Raycast(camera->ScreenPointToRay(p), hit, InverseKinematicHandler::kRayLength,
                                     dragger_->bodyPartLayer) &&
            hit.GetEntity() == marker.GetEntity()) {
            out = p;
            return true;
        }
    }
    return false;
}

}  // namespace pose_v1
