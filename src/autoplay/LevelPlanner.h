#pragma once
// How the autoplay plays one kind of level. Each game version implements a
// planner for its levels and registers it under a name; when a level has
// loaded, the session makes one of each registered planner, in name order,
// and lets the first whose CanPlay accepts the scene play it, from the frame
// after the start tap until the level fires its finish. The start tap, the
// finish panel and moving on are the session's, not the planner's.
//
// A planner acts only through the gestures it queues (pointer events as a
// finger makes them, Gestures.h); it may read the scene freely to plan them.
// Random choices draw from the frame's generator, seeded by `--seed`, so a
// run repeats.
//
//   class PoseLevelPlanner final : public autoplay::LevelPlanner {
//     public:
//       bool CanPlay(const engine::Scene& scene) const override { ... a component of the version ... }
//       void OnFrame(autoplay::PlanFrame& f) override {
//           if (f.gestures.Busy()) return;          // the last drag still plays
//           f.gestures.Drag({*autoplay::WorldToScreen(hand), *autoplay::WorldToScreen(target)}, 20);
//       }
//       int Attempts() const override { ... as the level counts them ... }
//   };
//   LIMBER_AUTOPLAY_PLANNER(PoseLevelPlanner, "pose_v1");
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "autoplay/Gestures.h"
#include "engine/core/Random.h"

namespace engine {
class Scene;
}

namespace autoplay {

// What a planner gets each frame; valid during the call only.
struct PlanFrame {
    engine::Scene& scene;     // the level being played (the active scene)
    Gestures& gestures;       // queue moves here; they play from this frame on
    engine::Random& random;   // the autoplay's own generator, seeded by --seed
    int64_t frame = 0;        // the run's frame, from 1
    double levelSeconds = 0;  // simulated seconds since the level started
};

class LevelPlanner {
  public:
    virtual ~LevelPlanner() = default;
    // Whether this planner plays `scene`; asked of a fresh planner once the
    // level has loaded, before the start tap.
    virtual bool CanPlay(const engine::Scene& scene) const = 0;
    // Every frame from the level's start until it has fired its finish.
    virtual void OnFrame(PlanFrame& frame) = 0;
    // Attempts made so far, as the level counts them (what the player's
    // score is made of); read when the level has finished.
    virtual int Attempts() const = 0;
};

using PlannerFactory = std::function<std::unique_ptr<LevelPlanner>()>;

// Safe from static initialisers; a second registration of a name replaces
// the first. Returns true, for a `static const bool`.
bool RegisterPlanner(const std::string& name, PlannerFactory factory);
// Every registered planner by name.
const std::map<std::string, PlannerFactory>& Planners();

struct ChosenPlanner {
    std::string name;
    std::unique_ptr<LevelPlanner> planner;  // null when none can play the scene
};
// A fresh planner for `scene`: the first registered, by name, that can play it.
ChosenPlanner ChoosePlanner(const engine::Scene& scene);

}  // namespace autoplay

#define LIMBER_AUTOPLAY_CONCAT_(a, b) a##b
#define LIMBER_AUTOPLAY_CONCAT(a, b) LIMBER_AUTOPLAY_CONCAT_(a, b)
// Registers planner class `Type` (default-constructible) under `Name`.
#define LIMBER_AUTOPLAY_PLANNER(Type, Name)                                                       \
    [[maybe_unused]] static const bool LIMBER_AUTOPLAY_CONCAT(limberAutoplayPlanner_, __LINE__) = \
        ::autoplay::RegisterPlanner(Name,                                                         \
                                    [] { return std::unique_ptr<::autoplay::LevelPlanner>(new Type()); })
