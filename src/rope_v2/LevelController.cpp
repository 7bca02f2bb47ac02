/*
 * Runs the level as a state machine. Signals and the start tap both end in OnChangeCurrentState,
 * which settles levelState and lets SwitchStates run that state's step. A completed pose makes a
 * nested second request, which leads either to the next pose or to the finish, depending on the
 * poses left. Set-up of the next pose, the start of detection and the final clean-up are delayed
 * through WaitSystem; without it these steps do not run at all.
 */
#include "rope_v2/LevelController.h"

#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "framework/signals/SignalBus.h"
#include "framework/time/WaitSystem.h"
#include "framework/utils/EntityUtils.h"
#include "rope_v2/AttachesMovement.h"
#include "rope_v2/Circles.h"
#include "rope_v2/HintHandler.h"
#include "rope_v2/HintsUV.h"
#include "rope_v2/ListsContainer.h"
#include "rope_v2/ParticleHandler.h"
#include "rope_v2/RopeHints.h"
#include "rope_v2/RopeMover.h"
#include "rope_v2/SaveAndReadManager.h"
#include "rope_v2/ScreenShotsPositionsManager.h"
#include "rope_v2/TutorialHandler.h"
#include "rope_v2/UVUtils.h"
#include "ui/FinishLevelHandler.h"

namespace rope_v2 {

LIMBER_REFLECT_CLASS_AS(LevelController, framework::InjectedMono,
                        "rope_v2::LevelController");

void LevelController::Reflect(engine::reflect::Registrar<LevelController> &r) {
  r.Field("levelState", &LevelController::levelState);
  r.Field("waitingForAnimationTime", &LevelController::waitingForAnimationTime);
  r.Find("_hintHandler", &LevelController::_hintHandler);
}

namespace {
template <typename T> T *FirstInScene() {
  const std::vector<T *> found = framework::EntityUtils::Find<T>();
  return found.empty() ? nullptr : found.front();
}

// A required component the scene lacks: said once, at the start-up step.
template <typename T> T *Required(T *found, const char *what) {
  if (!found)
    engine::Log::Error("The rope level has no {}: its steps are skipped", what);
  return found;
}
} // namespace

void LevelController::OnSyncStart() {
  // levelState is a reflected field and may hold another value by now, so it is set before the
  // switch reads it.
  levelState = State::Initialization;
  SwitchStates();
}

void LevelController::OnStartGame(ui::StartMenu::OnStartLevel) {
  ChangeState change;
  change.ChangeableState = State::Game;
  OnChangeCurrentState(change);
}

// Settles the next state and runs it at once. Only a ContinueGame request is weighed against the
// pose count; other states are taken as asked. With three poses the count goes 3 to 2 and 2 to 1,
// each time continuing, and the third request finds 1 and becomes Finish. A count of 0 or less
// also finishes.
void LevelController::OnChangeCurrentState(ChangeState reference) {
  const State requested = reference.ChangeableState;
  if (requested != State::ContinueGame) {
    levelState = requested;
  } else if (_positionsCount >= 2) {
    if (_signalBus) {
      // Clears the miss count in HintHandler. The handler ignores RopeHints while its flag is up,
      // so this works because OnChangeAllProcesses lowers the flag before asking for ContinueGame.
      RopeHints hints;
      hints.CorrectAttempt = true;
      _signalBus->Fire(hints);
    }
    levelState = State::ContinueGame;
    --_positionsCount;
  } else {
    levelState = State::Finish;
  }
  // Can run nested: the StatesChange step calls back into this method, so when the outer call
  // returns levelState is already ContinueGame or Finish.
  SwitchStates();
}

void LevelController::SwitchStates() {
  switch (levelState) {
  case State::Initialization:
    OnInitializeValues();
    break;
  case State::Game:
    OnStartAllProcesses();
    break;
  case State::StatesChange:
    OnChangeAllProcesses();
    break;
  case State::ContinueGame:
    OnContinueGame();
    break;
  case State::Finish:
    OnFinishAllProcesses();
    break;
  }
}

void LevelController::StartRopes() {
  for (const engine::Ref<RopeMover> &mover : _movableRopes)
    if (mover)
      mover->OnStartMovingRopes();
}

void LevelController::StopRopes() {
  for (const engine::Ref<RopeMover> &mover : _movableRopes)
    if (mover)
      mover->OnEndMovingRopes();
}

// Gathers what the later steps use. Components kept in members are tested again at each use, so
// one that is missing costs only its own steps.
void LevelController::OnInitializeValues() {
  engine::Entity *self = GetEntity();
  _circles = engine::Ref<Circles>(
      Required(self->GetComponent<Circles>(), "Circles on the controller"));
  _screenShotsPositionsManager = engine::Ref<ScreenShotsPositionsManager>(
      Required(FirstInScene<ScreenShotsPositionsManager>(),
               "ScreenShotsPositionsManager"));
  for (RopeMover *mover : framework::EntityUtils::Find<RopeMover>())
    _movableRopes.emplace_back(mover);
  if (_movableRopes.empty())
    engine::Log::Error(
        "The rope level has no RopeMover: no rope can be dragged");
  for (const engine::Ref<RopeMover> &mover : _movableRopes)
    mover->Initialize();
  _waitSystem = engine::Ref<framework::WaitSystem>(
      Required(FirstInScene<framework::WaitSystem>(), "WaitSystem"));
  // The bodies are collected now rather than on the start tap because CharacterRigidBodyComponent
  // sets their depenetration speed right after the start-up steps.
  if (ListsContainer *lists = Required(self->GetComponent<ListsContainer>(),
                                       "ListsContainer on the controller"))
    lists->Initialize();
  if (UVUtils *uv =
          Required(self->GetComponent<UVUtils>(), "UVUtils on the controller"))
    uv->Subscribe();
  if (AttachesMovement *detection =
          Required(FirstInScene<AttachesMovement>(), "AttachesMovement"))
    detection->Subscribe();
  _saveAndReadManager = engine::Ref<SaveAndReadManager>(
      Required(self->GetComponent<SaveAndReadManager>(),
               "SaveAndReadManager on the controller"));
  // The count is read only after Initialize. Without the manager it stays at 1, and the first
  // completed pose finishes the level.
  if (_saveAndReadManager) {
    _saveAndReadManager->Initialize();
    _positionsCount = _saveAndReadManager->CurrentSilhouettesCount();
  }
  // Subscribing comes last, so no start tap or state request is handled before the references
  // above are filled.
  if (_signalBus) {
    _signalBus->Sub(this, &LevelController::OnChangeCurrentState);
    _signalBus->Sub(this, &LevelController::OnStartGame);
  }
}

void LevelController::OnStartAllProcesses() {
  if (_circles)
    _circles->MakeAllCirclesVisible();
  if (_screenShotsPositionsManager)
    _screenShotsPositionsManager->Subscribe();
  if (TutorialHandler *tutorial = FirstInScene<TutorialHandler>()) {
    engine::Log::Info("tutorial");
    tutorial->Subscribe();
  }
  StartRopes();
  // The detector is looked up when the delay ends, so no pointer to it is held across the wait.
  if (_waitSystem)
    _waitSystem->WaitRoutine(DetectionDelay, engine::Action(this, [] {
                               if (AttachesMovement *detection =
                                       FirstInScene<AttachesMovement>())
                                 detection->StartDetection();
                             }));
}

// Closes the completed pose. The ropes stop and the silhouette is switched off here; both come
// back in SetUpNextSilhouette if a pose remains.
void LevelController::OnChangeAllProcesses() {
  if (HintsUV *view = FirstInScene<HintsUV>())
    view->Refresh();
  // Has to precede the ContinueGame request below, whose RopeHints signal would otherwise be
  // ignored by the handler.
  if (HintHandler *hints = FirstInScene<HintHandler>())
    hints->RefreshShowedBoolean();
  if (_saveAndReadManager)
    _saveAndReadManager->ChangeCurrentSilhouette();
  StopRopes();
  if (_screenShotsPositionsManager)
    _screenShotsPositionsManager->SilhouetteProperties(false);
  ChangeState next;
  next.ChangeableState = State::ContinueGame;
  // A direct call, not a signal, so the choice between the next pose and the finish is made before
  // this step returns.
  OnChangeCurrentState(next);
}

void LevelController::OnContinueGame() {
  if (_waitSystem)
    _waitSystem->WaitRoutine(
        waitingForAnimationTime,
        engine::Action::Bind(this, &LevelController::SetUpNextSilhouette));
}

// Runs once the wait is over: the attaches are set for the new pose before the ropes can be
// dragged again.
void LevelController::SetUpNextSilhouette() {
  if (_saveAndReadManager)
    _saveAndReadManager->SetAttaches();
  if (_screenShotsPositionsManager)
    _screenShotsPositionsManager->SilhouetteProperties(true);
  StartRopes();
  // This also clears the placed marks of the last pose, so a hint in the new pose can reveal any
  // of its circles.
  if (_circles)
    _circles->MakeAllCirclesVisible();
}

// Plays the effects and reports the win at once, but leaves circles and detection alone until the
// delayed clean-up.
void LevelController::OnFinishAllProcesses() {
  if (ParticleHandler *particles = FirstInScene<ParticleHandler>())
    particles->PlayParticle();
  if (TutorialHandler *tutorial = FirstInScene<TutorialHandler>())
    tutorial->Unsubscribe();
  // Detection runs on until the clean-up, so a release can still report a miss; the raised flag
  // makes the handler ignore it. The completed pose has just lowered that flag, so it must be
  // raised here.
  if (_hintHandler)
    _hintHandler->ChangeShowed(true);
  if (_screenShotsPositionsManager)
    _screenShotsPositionsManager->UnSubscribe();
  if (_signalBus) {
    ui::FinishLevelHandler::FinishSignal finish;
    finish.IsWin = true;
    finish.AmountOfPoints = FinishPoints;
    finish.ShowPoints = true;
    _signalBus->Fire(finish);
  }
  if (_waitSystem)
    _waitSystem->WaitRoutine(
        waitingForAnimationTime,
        engine::Action::Bind(this, &LevelController::CleanUpAfterFinish));
}

void LevelController::CleanUpAfterFinish() {
  if (_circles)
    _circles->MakeTransparentAtFinish();
  // A completed pose has already stopped the ropes; this call also covers a Finish that was
  // requested directly.
  StopRopes();
  if (UVUtils *uv = GetEntity()->GetComponent<UVUtils>())
    uv->UnSubscribe();
  if (AttachesMovement *detection = FirstInScene<AttachesMovement>())
    detection->UnSubscribe();
}

} // namespace rope_v2
