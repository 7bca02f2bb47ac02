#pragma once
// The conductor of a rope level: owns its five states and, at each, starts
// or stops the rope movers, the attachment detection, the target circles,
// the pose data and picture, the hints and the finish effects.
//
//   (start-up) -> Initialization -> (start tap) Game
//   Game / ContinueGame -> (every limb placed) StatesChange
//   StatesChange -> ContinueGame while poses remain (RopeHints true), else
//   Finish
//
// `_positionsCount` is the number of poses still to complete, the current
// one included. A level of N poses enters ContinueGame N - 1 times and
// Finish once; Finish fires the finish signal (a win, 20 points shown).
//
// Components taken from the controller's entity: Circles, ListsContainer,
// UVUtils, SaveAndReadManager. From the scene: ScreenShotsPositionsManager,
// WaitSystem, AttachesMovement, HintsUV, HintHandler, ParticleHandler, the
// rope movers, and an optional TutorialHandler. A required one that is
// missing is logged once at Initialization and its steps are skipped.
#include <vector>

#include "engine/core/Object.h"
#include "framework/di/InjectedMono.h"
#include "rope_v2/ChangeState.h"
#include "ui/StartMenu.h"

namespace framework {
class WaitSystem;
}

namespace rope_v2 {

class Circles;
class HintHandler;
class RopeMover;
class SaveAndReadManager;
class ScreenShotsPositionsManager;

class LevelController : public framework::InjectedMono {
public:
  static constexpr int FinishPoints = 20;
  static constexpr float DetectionDelay = 0.1f;

  State levelState = State::Initialization;
  // Seconds between a completed pose and the next one's set-up, and
  // between the finish and the clean-up after it.
  float waitingForAnimationTime = 2.f;

  void OnChangeCurrentState(ChangeState reference);
  void OnStartGame(ui::StartMenu::OnStartLevel reference);

  int PositionsCount() const { return _positionsCount; }
  const std::vector<engine::Ref<RopeMover>> &MovableRopes() const {
    return _movableRopes;
  }

  static void Reflect(engine::reflect::Registrar<LevelController> &r);

protected:
  void OnSyncStart() override;

private:
  void SwitchStates();
  void OnInitializeValues();
  void OnStartAllProcesses();
  void OnChangeAllProcesses();
  void OnContinueGame();
  void OnFinishAllProcesses();
  void StartRopes();
  void StopRopes();
  void SetUpNextSilhouette();
  void CleanUpAfterFinish();

  std::vector<engine::Ref<RopeMover>> _movableRopes;
  engine::Ref<ScreenShotsPositionsManager> _screenShotsPositionsManager;
  engine::Ref<Circles> _circles;
  engine::Ref<HintHandler> _hintHandler;
  engine::Ref<SaveAndReadManager> _saveAndReadManager;
  engine::Ref<framework::WaitSystem> _waitSystem;
  int _positionsCount = 1;
};

} // namespace rope_v2
