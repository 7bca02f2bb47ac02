#pragma once
// The flow of a first-version level through its four states. Every change
// of `state` runs that state's entry steps, which drive the rest of the
// level (d = delayForRotation; delayed steps are started at entry, each
// through the WaitSystem, in this order):
//   Start                     gather effectors and markers; start pose
//                             checking; hide the circles
//   GamePlay                  silhouettes shown and pulsing; circles shown
//   ChangeCurrentSilhouette   silhouettes hidden; after d shown again, the
//                             pose change started and the markers touchable
//   Finish                    pose checking ended, silhouettes stopped,
//                             particles; after d the endless spin; after 2d
//                             FinishSignal with ScoreUV's reward as it reads
//                             then, and 2 s after that the rewards step
// Inputs: StartMenu::OnStartLevel (GamePlay), ChangeState (any state), and
// the key A (fires ChangeState with Finish). There is no guard: entering a
// state again runs its steps again.
#include "engine/core/Object.h"
#include "framework/di/InjectedMono.h"
#include "pose_v1/LevelState.h"
#include "ui/StartMenu.h"

namespace framework {
class WaitSystem;
}

namespace pose_v1 {

class CollectionsHandler;
class EffectorSystem;
class ParticlesHandler;
class RotationsManager;
class ScoreUV;
class SilhouettesHandler;

class LevelController : public framework::InjectedMono {
  public:
    static constexpr float kRewardsStepDelay = 2.f;
    static constexpr const char* kFinishKey = "a";

    LevelState state = LevelState::Start;
    float delayForRotation = 0.5f;

    void OnChangeLevelState(ChangeState reference);
    void OnStartLevel(ui::StartMenu::OnStartLevel reference);
    void SwitchState();

    void Update() override;

    static void Reflect(engine::reflect::Registrar<LevelController>& r);

  protected:
    void OnSyncStart() override;

  private:
    void EnterStart();
    void EnterGamePlay();
    void EnterChangeCurrentSilhouette();
    void EnterFinish();
    void SendFinishSignal();
    void ShowRewards();

    engine::Ref<framework::WaitSystem> _waitSystem;
    engine::Ref<CollectionsHandler> _mainHandler;
    engine::Ref<EffectorSystem> _circleRender;
    engine::Ref<RotationsManager> _rotations;
    engine::Ref<ParticlesHandler> _particlesHandler;
    engine::Ref<SilhouettesHandler> _silhouetteHandler;
    engine::Ref<ScoreUV> _scoreUV;
};

}  // namespace pose_v1
