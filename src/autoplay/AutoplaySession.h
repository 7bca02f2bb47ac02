#pragma once
// The autoplay: the host driver registered as "autoplay" (`--autoplay
// [LEVELS]`). It plays level after level only through pointer events, as a
// player would:
//
//   1. waits for a level scene (one with a start menu, scene progression and
//      a finish handler) and for any advert to leave the screen, chooses the
//      planner that can play it (LevelPlanner.h), and taps to start (a tap
//      on the screen's centre, or the menu's button when taps do not start it);
//   2. lets the planner play from the start until the level fires its finish;
//   3. on the win panel, sometimes (one in two, drawn from its generator
//      seeded by --seed) claims the extra reward when a rewarded advert is
//      available, collecting the tripled reward once it has paid out and the
//      plain one when it did not; otherwise collects at once. A lose panel
//      is answered with its replay button and the level is played again;
//   4. once the next scene has loaded, so the reward is credited, logs
//      `level N: won, A attempts, reward R, money M` (N the level number the
//      player sees, R the money the level added, M the balance after).
//
// `--autoplay` alone plays every level of the active sequence once, counted
// from where progression stands when the first level loads; `--autoplay 3`
// plays three. At the end it logs `autoplay: K of N levels finished` and
// fails the run unless K = N. A level no planner can play ends the run at
// once; one that makes no progress is ended by the host's stall guard.
#include <cstdint>
#include <optional>
#include <string>

#include "autoplay/Gestures.h"
#include "autoplay/LevelPlanner.h"
#include "engine/app/HostDriver.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"

namespace engine {
class Scene;
}
namespace ui {
class FinishLevelHandler;
class StartMenu;
}  // namespace ui

namespace autoplay {

class AutoplaySession final : public engine::app::HostDriver {
  public:
    static constexpr const char* DriverName = "autoplay";
    // Frames a loaded level is left to settle before the start tap.
    static constexpr int SettleFrames = 6;
    // Frames without an advert on screen after which an extra-reward claim
    // that never paid out is given up for the plain collect.
    static constexpr int ClaimPatienceFrames = 30;

    // `levels`: how many to play; none: every level of the sequence.
    AutoplaySession(std::optional<int> levels, uint64_t seed);

    // "" (every level) or a whole number from 1; anything else is an error.
    static engine::Result<std::optional<int>> ParseLevels(const std::string& text);

    void OnFrame(engine::app::DriverFrame& frame) override;
    bool Done() const override { return done_; }
    uint64_t Progress() const override { return static_cast<uint64_t>(finished_); }
    std::string Waiting() const override;
    void Finish(engine::app::RunSummary& summary) override;

    int LevelsFinished() const { return finished_; }
    // The levels asked for; known once the first level has loaded.
    std::optional<int> LevelsAsked() const { return asked_; }

  private:
    enum class Phase { WaitingForLevel, Settling, Starting, Playing, Finishing, Claiming, MovingOn };

    void Step(engine::app::DriverFrame& frame);
    void BeginLevel(engine::Scene& scene, engine::app::DriverFrame& frame);
    bool TapToStart();
    void OnPanels(engine::app::DriverFrame& frame);
    void Claim();
    void Collect();
    void LevelLoadedAfterFinish();
    void Fail(std::string message);
    static bool AdvertShowing();

    std::optional<int> asked_;
    engine::Random random_;
    Gestures gestures_;
    Phase phase_ = Phase::WaitingForLevel;
    bool done_ = false;
    std::string failure_;
    int finished_ = 0;

    // The level being played.
    std::string sceneName_;
    int loadCount_ = -1;  // the scene manager's count when the level was seen
    int levelNumber_ = 0;
    std::string plannerName_;
    std::unique_ptr<LevelPlanner> planner_;
    engine::Ref<ui::StartMenu> menu_;
    engine::Ref<ui::FinishLevelHandler> finish_;
    int64_t phaseFrame_ = 0;  // the frame the phase began
    double levelStart_ = 0;
    int attempts_ = 0;
    bool won_ = false;
    int moneyBefore_ = 0;
    int quietFrames_ = 0;  // frames in a row without an advert on screen
};

}  // namespace autoplay
