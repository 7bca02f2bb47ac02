/*
 * Judges the markers still to be placed and drives the level from one silhouette to the next.
 * Update checks positions first and only then looks for an empty list, so the frame that places
 * the last marker also advances the silhouette. Both steps work on one vector owned by
 * CollectionsHandler, reached through `_movingPoints`, which stays null until OnSyncAfterStart.
 * Handle states written by the drag handler come in through each marker's effector, and results go
 * out as signals.
 */
#include "pose_v1/EffectorSystem.h"

#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "framework/signals/SignalBus.h"
#include "framework/time/WaitSystem.h"
#include "framework/utils/EntityUtils.h"
#include "pose_v1/AlwaysOnDisplay.h"
#include "pose_v1/ChangeScoreAtFinish.h"
#include "pose_v1/CollectionsHandler.h"
#include "pose_v1/Effector.h"
#include "pose_v1/LevelController.h"
#include "pose_v1/LevelState.h"
#include "pose_v1/MovingPoint.h"
#include "pose_v1/MovingPointsPresets.h"
#include "pose_v1/SavableManager.h"
#include "pose_v1/TutorialHandling.h"

namespace pose_v1 {

LIMBER_REFLECT_CLASS(EffectorSystem, framework::InjectedMono);

void EffectorSystem::Reflect(engine::reflect::Registrar<EffectorSystem>& r) {
    r.Field("attachmentCheckerRadius", &EffectorSystem::attachmentCheckerRadius);
    r.Field("moveToPositionTime", &EffectorSystem::moveToPositionTime);
    r.Field("editMode", &EffectorSystem::editMode);
    r.Field("tutorial", &EffectorSystem::tutorial);
}

void EffectorSystem::OnSyncStart() {
    _manager = GetComponent<SavableManager>();
    _mainHandler = GetComponent<CollectionsHandler>();
    _controller = GetComponent<LevelController>();
    _waitSystem = GetComponent<framework::WaitSystem>();
    // Collected once here, so a display created later is neither switched nor turned to the
    // camera.
    for (AlwaysOnDisplay* display : framework::EntityUtils::Find<AlwaysOnDisplay>())
        _circlesListUV.emplace_back(display);
    if (tutorial) {
        const std::vector<TutorialHandling*> found = framework::EntityUtils::Find<TutorialHandling>();
        _tutorialHandling = found.empty() ? nullptr : found.front();
    }
    _mainCamera = engine::Camera::Main();
    if (_manager)
        _levelIndex = _manager->levelIndex - 1;
    else
        engine::Log::Error("EffectorSystem on '{}' has no SavableManager beside it: no targets to check",
                           GetEntity()->Name());
}

void EffectorSystem::OnSyncAfterStart() {
    if (!_mainHandler) {
        engine::Log::Error("EffectorSystem on '{}' has no CollectionsHandler beside it: no markers to check",
                           GetEntity()->Name());
        return;
    }
    // Keeps the address, not a copy: erasing a placed marker or refilling the list changes the
    // handler's own vector.
    _movingPoints = &_mainHandler->listsAndArrays.allMovingPoints;
    if (tutorial) {
        // There is no early exit, so with several right-foot markers the last one in the list is
        // watched.
        for (const engine::Ref<MovingPoint>& point : *_movingPoints)
            if (point && point->effector && point->effector->part == BodyPart::RightFoot)
                _currentEffect = point->effector;
    }
}

void EffectorSystem::StartGame() {
    _finishState = false;
}

void EffectorSystem::EndGame() {
    OnShowCircles(false);
    _finishState = true;
}

void EffectorSystem::OnShowCircles(bool state) {
    for (const engine::Ref<AlwaysOnDisplay>& display : _circlesListUV)
        if (display)
            display->GetEntity()->SetActive(state);
}

// Placing a marker disables its collider; this makes the markers now in the list touchable again.
// LevelController calls it after its rotation delay.
void EffectorSystem::ReOpenColliders() {
    if (!_movingPoints || !_mainHandler)
        return;
    for (const engine::Ref<MovingPoint>& point : *_movingPoints)
        if (point)
            point->EnableCollider();
}

void EffectorSystem::Update() {
    OnCheckCurrentEffectorPosition();
    OnChangeMovingPoints();
    FaceCirclesToCamera();
}

void EffectorSystem::FaceCirclesToCamera() {
    engine::Camera* camera = _mainCamera.Get();
    if (!camera)
        return;
    const engine::Vec3 eye = camera->GetTransform().Position();
    for (const engine::Ref<AlwaysOnDisplay>& display : _circlesListUV)
        if (display)
            display->GetTransform().LookAt(eye, engine::math::Up);
}

std::vector<MovingPoint*> EffectorSystem::PointsToPlace() const {
    std::vector<MovingPoint*> out;
    if (_movingPoints && _mainHandler)
        for (const engine::Ref<MovingPoint>& point : *_movingPoints)
            if (point)
                out.push_back(point.Get());
    return out;
}

engine::Result<engine::Vec3> EffectorSystem::LookUp(const MovingPoint& point) const {
    MovingPointsPresets* presets = _manager ? _manager->Presets() : nullptr;
    if (!presets)
        return engine::Error{"no presets asset"};
    return presets->GetBodyPartPosition(point.bodyPart, _levelIndex, _currentSilhouetteNumber, point.id);
}

// Unlike LookUpTarget, this logs nothing and records nothing, so it can stay const. `target` is
// left untouched when there is no entry.
bool EffectorSystem::TargetOf(const MovingPoint& point, engine::Vec3& target) const {
    const engine::Result<engine::Vec3> found = LookUp(point);
    if (found)
        target = *found;
    return found.ok();
}

bool EffectorSystem::LookUpTarget(const MovingPoint& point, engine::Vec3& target) {
    const engine::Result<engine::Vec3> found = LookUp(point);
    if (found) {
        target = *found;
        return true;
    }
    // emplace reports true only for a pair not yet in the set, so the log line appears once, and
    // again for the same marker under the next silhouette number.
    if (_reportedMissing.emplace(point.InstanceId(), _currentSilhouetteNumber).second)
        engine::Log::Error("MovingPoint '{}' is skipped: {}", point.GetEntity()->Name(), found.error());
    return false;
}

void EffectorSystem::OnCheckCurrentEffectorPosition() {
    if (!_movingPoints || !_mainHandler)
        return;
    // Runs before MainPass, so a right foot placed by MainPass is noticed here on the next frame.
    if (tutorial)
        TutorialPass();
    MainPass();
}

void EffectorSystem::TutorialPass() {
    // The right foot is followed through its own reference because its marker leaves the list once
    // placed.
    if (!_currentEffect)
        return;
    for (const engine::Ref<MovingPoint>& point : *_movingPoints) {
        if (!point || !point->effector)
            continue;
        // Written every frame while `tutorial` is true: Saved at first, which blocks picking, then
        // Free once the right foot is placed.
        if (point->effector->part != BodyPart::RightFoot)
            point->effector->state = temporaryState;
        if (_currentEffect->state == EffectorState::Saved) {
            // Takes effect for the markers after this one in the same pass, and for those before
            // it on the next frame.
            temporaryState = EffectorState::Free;
            // The branch is reached for several markers and over several frames; this latch makes
            // StopTutorial and the delay start once.
            if (_tutorialEnding)
                continue;
            _tutorialEnding = true;
            if (_tutorialHandling)
                _tutorialHandling->StopTutorial();
            // `tutorial` stays true until the delay runs out; with no wait system it ends at once.
            if (_waitSystem)
                _waitSystem->WaitRoutine(kTutorialEndDelay,
                                         engine::Action(this, [this] { tutorial = false; }));
            else
                tutorial = false;
        }
    }
}

void EffectorSystem::MainPass() {
    const bool colouring = _controller && _controller->state == LevelState::GamePlay;
    std::vector<engine::Ref<MovingPoint>>& points = *_movingPoints;
    // The index moves on only when the marker stays. Erasing at 0 from A, B, C puts B at 0, so
    // index 0 must be looked at again or B would miss this frame's check.
    for (size_t i = 0; i < points.size();) {
        MovingPoint* point = points[i].Get();
        Effector* effector = point ? point->effector.Get() : nullptr;
        engine::Vec3 target;
        // A marker with no effector or no target is stepped over and stays in the list.
        if (!effector || !LookUpTarget(*point, target)) {
            ++i;
            continue;
        }
        const engine::Vec3 position = point->Position();
        // Taking the marker's own z removes depth from the test. A target (1, 2, 0) and a marker
        // at (1.1, 2, 5) give a flat target (1, 2, 5) and a distance of 0.1, inside the default
        // 0.2.
        const engine::Vec3 flatTarget{target.x, target.y, position.z};
        if (engine::math::Distance(position, flatTarget) < attachmentCheckerRadius) {
            if (colouring && point->circle)
                point->circle->color = engine::Color::Green();
            // Turns a released (Lost) handle back to Held so the next test covers it. A Free one
            // is left alone, so a limb that merely starts inside its target is not snapped.
            if (effector->state != EffectorState::Free)
                effector->state = EffectorState::Held;
            if (effector->state == EffectorState::Held && !effector->touchHeld && !editMode) {
                effector->MoveToTargetPosition(flatTarget, moveToPositionTime);
                point->FoundNecessaryRadius();
                point->MakeCirclesTransparent();
                point->DisableCollider();
                // MoveToTargetPosition returns before setting the state if `moving` is already
                // set, so Saved is written here as well.
                effector->state = EffectorState::Saved;
                ++_attempts;
                points.erase(points.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
        } else {
            // ReturnToInitialPosition sets the state to Free, so a release outside the target
            // counts one attempt, not one per frame. A handle still Held is left to the finger.
            if (effector->state == EffectorState::Lost && !editMode) {
                effector->ReturnToInitialPosition(moveToPositionTime);
                ++_attempts;
            }
            if (colouring && point->circle)
                point->circle->color = engine::Color::White();
        }
        ++i;
    }
}

void EffectorSystem::OnChangeMovingPoints() {
    // `_finishState` matters because the list stays empty after the last silhouette; without it
    // the number would go on rising each frame.
    if (!_movingPoints || !_mainHandler || !_movingPoints->empty() || _finishState)
        return;
    ++_currentSilhouetteNumber;
    const int total = _manager ? _manager->totalSilhouettesCount : 0;
    // Numbers are zero-based: with a total of 3, silhouettes 0, 1 and 2 are played and the step to
    // 3 finishes the level.
    if (_currentSilhouetteNumber == total) {
        ChangeState finish;
        finish.State = LevelState::Finish;
        ChangeScoreAtFinish score;
        score.Attempts = _attempts;
        if (_signalBus) {
            _signalBus->Fire(finish);
            _signalBus->Fire(score);
        }
        return;
    }
    ChangeState change;
    change.State = LevelState::ChangeCurrentSilhouette;
    if (_signalBus)
        _signalBus->Fire(change);
    // Refills the handler's vector in place, so `_movingPoints` remains valid.
    for (MovingPoint* point : framework::EntityUtils::Find<MovingPoint>())
        _movingPoints->emplace_back(point);
    for (const engine::Ref<MovingPoint>& point : *_movingPoints) {
        if (!point)
            continue;
        // Clears the effector's `moving` flag; otherwise MoveToTargetPosition would ignore the
        // snap for the new silhouette.
        point->EditInitialPos();
        point->ShowNew();
    }
}

}  // namespace pose_v1
