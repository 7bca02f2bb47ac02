/*
 * Runs the level as a state machine: a signal sets `state`, and SwitchState calls the matching
 * Enter method. Those methods drive the pose checker, silhouettes, particles and rotation, and
 * hand later steps to the wait system. Finishing is a chain of such steps, from rotation to finish
 * signal to rewards. Missing collaborators are skipped, but without a wait system the delayed
 * steps do not happen.
 */
#include "pose_v1/LevelController.h"

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "framework/signals/SignalBus.h"
#include "framework/time/WaitSystem.h"
#include "framework/utils/EntityUtils.h"
#include "pose_v1/CollectionsHandler.h"
#include "pose_v1/EffectorSystem.h"
#include "pose_v1/ParticlesHandler.h"
#include "pose_v1/RewardsHandler.h"
#include "pose_v1/RotationsManager.h"
#include "pose_v1/ScoreUV.h"
#include "pose_v1/SilhouettesHandler.h"
#include "ui/FinishLevelHandler.h"

namespace pose_v1 {

LIMBER_REFLECT_CLASS_AS(LevelController, framework::InjectedMono, "pose_v1::LevelController");

void LevelController::Reflect(engine::reflect::Registrar<LevelController>& r) {
    r.Field("state", &LevelController::state);
    r.Field("delayForRotation", &LevelController::delayForRotation);
    r.In("_waitSystem", &LevelController::_waitSystem);
    r.In("_mainHandler", &LevelController::_mainHandler);
    r.In("_circleRender", &LevelController::_circleRender);
    r.Find("_rotations", &LevelController::_rotations);
    r.Find("_particlesHandler", &LevelController::_particlesHandler);
    r.Find("_silhouetteHandler", &LevelController::_silhouetteHandler);
    r.Find("_scoreUV", &LevelController::_scoreUV);
}

void LevelController::OnSyncStart() {
    if (_signalBus) {
        _signalBus->Sub(this, &LevelController::OnChangeLevelState);
        _signalBus->Sub(this, &LevelController::OnStartLevel);
    }
    // Start is entered whatever value content gave `state`.
    state = LevelState::Start;
    SwitchState();
}

void LevelController::OnChangeLevelState(ChangeState reference) {
    state = reference.State;
    SwitchState();
}

void LevelController::OnStartLevel(ui::StartMenu::OnStartLevel) {
    // EffectorSystem reads this state and colours the circles only during GamePlay.
    state = LevelState::GamePlay;
    SwitchState();
}

void LevelController::Update() {
    // Sends a signal instead of calling EnterFinish, so other subscribers to ChangeState hear of
    // the finish too.
    if (engine::Input::GetKeyDown(kFinishKey) && _signalBus) {
        ChangeState finish;
        finish.State = LevelState::Finish;
        _signalBus->Fire(finish);
    }
}

void LevelController::SwitchState() {
    switch (state) {
        case LevelState::Start:
            EnterStart();
            break;
        case LevelState::GamePlay:
            EnterGamePlay();
            break;
        case LevelState::ChangeCurrentSilhouette:
            EnterChangeCurrentSilhouette();
            break;
        case LevelState::Finish:
            EnterFinish();
            break;
        default:
            engine::Log::Error("LevelController: state {} does not exist", static_cast<int>(state));
            break;
    }
}

// The level scene holds one of each of these (an authoring fault
// otherwise); a missing one is skipped rather than crashing the level, and
// the delayed steps name themselves when they fail.
void LevelController::EnterStart() {
    if (_mainHandler)
        _mainHandler->Initialize();
    if (_circleRender) {
        // Clears the finish flag, without which the pose checker would not advance silhouettes.
        // The circles stay hidden until GamePlay.
        _circleRender->StartGame();
        _circleRender->OnShowCircles(false);
    }
}

void LevelController::EnterGamePlay() {
    if (_silhouetteHandler)
        _silhouetteHandler->Subscribe();
    if (_circleRender)
        _circleRender->OnShowCircles(true);
}

void LevelController::EnterChangeCurrentSilhouette() {
    // Hiding happens at once; showing, rotating and reopening the colliders wait for the delay.
    if (_silhouetteHandler)
        _silhouetteHandler->UnShow();
    if (!_waitSystem)
        return;
    _waitSystem->WaitRoutine(delayForRotation, engine::Action(this, [this] {
                                 // The reference is tested again when the delay ends, since the
                                 // check made before it says nothing about that later moment.
                                 if (_silhouetteHandler)
                                     _silhouetteHandler->Show();
                             }));
    _waitSystem->WaitRoutine(delayForRotation, engine::Action(this, [this] {
                                 if (_silhouetteHandler)
                                     _silhouetteHandler->RotateAndChangeSilhouetteAnimation();
                             }));
    _waitSystem->WaitRoutine(delayForRotation, engine::Action(this, [this] {
                                 // By the time the delay has passed, EffectorSystem has refilled
                                 // its list, so the new silhouette's markers are the ones
                                 // reopened.
                                 if (_circleRender)
                                     _circleRender->ReOpenColliders();
                             }));
}

void LevelController::EnterFinish() {
    // Sets the flag that stops the pose checker from firing Finish again while its list is empty.
    if (_circleRender)
        _circleRender->EndGame();
    if (_silhouetteHandler)
        _silhouetteHandler->UnSubscribe();
    if (_particlesHandler)
        _particlesHandler->PlayParticles();
    if (!_waitSystem)
        return;
    _waitSystem->WaitRoutine(delayForRotation, engine::Action(this, [this] {
                                 if (_rotations)
                                     _rotations->OnRotateAtFinish();
                             }));
    // Both waits start now, so the factor of 2 puts the signal after the rotation starts: a delay
    // of 1.5 s rotates at 1.5 s and signals at 3 s.
    _waitSystem->WaitRoutine(2.f * delayForRotation,
                             engine::Action::Bind(this, &LevelController::SendFinishSignal));
}

void LevelController::SendFinishSignal() {
    ui::FinishLevelHandler::FinishSignal finish;
    finish.IsWin = true;
    // Read here and not in EnterFinish because EffectorSystem fires the attempts just after
    // Finish; the delay leaves time for that signal to go out first. Without a score object the
    // reward is 0.
    finish.AmountOfPoints = _scoreUV ? _scoreUV->GetReward() : 0;
    finish.ShowPoints = true;
    if (_signalBus)
        _signalBus->Fire(finish);
    // Started from here so that the rewards delay counts from the finish signal, not from the
    // start of the Finish state.
    if (_waitSystem)
        _waitSystem->WaitRoutine(kRewardsStepDelay,
                                 engine::Action::Bind(this, &LevelController::ShowRewards));
}

void LevelController::ShowRewards() {
    // Looked up only when needed; the first handler found is used, and with none the step does
    // nothing.
    const std::vector<RewardsHandler*> found = framework::EntityUtils::Find<RewardsHandler>();
    if (!found.empty())
        found.front()->OnShowReward();
}

}  // namespace pose_v1
