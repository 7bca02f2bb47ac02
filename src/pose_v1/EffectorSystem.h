#pragma once
// The pose checker, on the level's system entity. Every frame it compares
// each marker still to be placed with its target for the current
// silhouette, in the x-y plane at the marker's own depth:
//   - inside `attachmentCheckerRadius` (strictly): green circle (in
//     GamePlay); an effector that is not Free becomes Held, and a Held one
//     the finger has let go is snapped onto the target, its marker leaves
//     the list and one attempt is counted;
//   - outside: white circle (in GamePlay); a Lost effector is sent back to
//     its initialPosition and one attempt is counted.
// When the list is empty the silhouette advances: ChangeCurrentSilhouette
// and the list refilled with every active marker, each effector Free and
// starting from where its limb was left; after the last silhouette Finish,
// then ChangeScoreAtFinish with the attempts, once (EndGame stops it).
//
// In a tutorial level only the right foot can move until it is placed: the
// other effectors are held Saved every frame, which the drag handler
// refuses to pick. In edit mode (authoring) nothing snaps, returns or
// counts, and the level never advances.
//
// The marker list is CollectionsHandler's `allMovingPoints` itself, from
// the after-start step on.
#include <set>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Result.h"
#include "framework/di/InjectedMono.h"
#include "pose_v1/EffectorState.h"

namespace engine {
class Camera;
}
namespace framework {
class WaitSystem;
}

namespace pose_v1 {

class AlwaysOnDisplay;
class CollectionsHandler;
class Effector;
class LevelController;
class MovingPoint;
class SavableManager;
class TutorialHandling;

class EffectorSystem : public framework::InjectedMono {
  public:
    static constexpr float kTutorialEndDelay = 0.5f;

    float attachmentCheckerRadius = 0.2f;
    float moveToPositionTime = 0.5f;
    bool editMode = false;
    bool tutorial = false;
    EffectorState temporaryState = EffectorState::Saved;

    void StartGame();
    void EndGame();
    void OnShowCircles(bool state);
    void ReOpenColliders();

    void Update() override;
    void OnCheckCurrentEffectorPosition();
    void OnChangeMovingPoints();

    // For the level's drivers and tests: the zero-based silhouette, the
    // attempts so far, the markers still to be placed (empty before the
    // after-start step), and a marker's target for the current silhouette
    // (false when the presets have none).
    int CurrentSilhouetteNumber() const { return _currentSilhouetteNumber; }
    int Attempts() const { return _attempts; }
    int LevelIndex() const { return _levelIndex; }
    bool FinishState() const { return _finishState; }
    std::vector<MovingPoint*> PointsToPlace() const;
    bool TargetOf(const MovingPoint& point, engine::Vec3& target) const;

    static void Reflect(engine::reflect::Registrar<EffectorSystem>& r);

  protected:
    void OnSyncStart() override;
    void OnSyncAfterStart() override;

  private:
    void TutorialPass();
    void MainPass();
    void FaceCirclesToCamera();
    engine::Result<engine::Vec3> LookUp(const MovingPoint& point) const;
    // The lookup, with a missing entry logged once per marker and silhouette
    // rather than every frame.
    bool LookUpTarget(const MovingPoint& point, engine::Vec3& target);

    std::vector<engine::Ref<AlwaysOnDisplay>> _circlesListUV;
    std::vector<engine::Ref<MovingPoint>>* _movingPoints = nullptr;
    engine::Ref<engine::Camera> _mainCamera;
    engine::Ref<CollectionsHandler> _mainHandler;
    engine::Ref<framework::WaitSystem> _waitSystem;
    engine::Ref<SavableManager> _manager;
    engine::Ref<Effector> _currentEffect;
    engine::Ref<LevelController> _controller;
    engine::Ref<TutorialHandling> _tutorialHandling;
    int _currentSilhouetteNumber = 0;
    int _attempts = 0;
    int _levelIndex = 0;
    bool _finishState = false;
    bool _tutorialEnding = false;
    std::set<std::pair<int64_t, int>> _reportedMissing;  // (marker id, silhouette)
};

}  // namespace pose_v1
