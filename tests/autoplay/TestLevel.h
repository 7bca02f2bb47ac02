#pragma once
// A level whose whole gameplay is one button: pressed `pressesToWin` times
// it fires the level's finish (0: never, a level no one can win). Its
// planner taps the button, one press at a time, and counts the presses as
// attempts. Registered from this file's static initialisers, so every
// program linking it (the autoplay tests, the executable built for its
// process tests) can play the levels in tests/data/autoplay.
#include "autoplay/LevelPlanner.h"
#include "framework/di/InjectedMono.h"

namespace autoplay_test {

class AutoplayTestGoal : public framework::InjectedMono {
  public:
    int pressesToWin = 1;

    void Press();
    int Presses() const { return presses_; }

    static void Reflect(engine::reflect::Registrar<AutoplayTestGoal>& r);

  private:
    int presses_ = 0;
};

class ButtonLevelPlanner final : public autoplay::LevelPlanner {
  public:
    static constexpr const char* Name = "test_button";

    bool CanPlay(const engine::Scene& scene) const override;
    void OnFrame(autoplay::PlanFrame& frame) override;
    int Attempts() const override { return taps_; }

  private:
    int taps_ = 0;
};

}  // namespace autoplay_test
