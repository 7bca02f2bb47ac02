#pragma once
// A driver plays a run in the player's place: the host calls it once per
// frame, at the start of the input step and before the frame's input is
// read, and it answers with raw pointer and key events, the same path a
// window's events and an `--input` script take. It may read the scenes to
// plan its moves, but it acts on the game only through those events.
//
// Drivers are registered by name from static initialisers (game code knows
// its own drivers; the engine knows none) and chosen with
// HostOptions::driver (`--autoplay` chooses "autoplay"). With a driver, a
// run without a frame budget goes on until the driver is Done(); one that
// makes no progress for HostOptions::stallSeconds of simulated time is ended
// by the host's stall guard with a failed summary naming what the driver
// waited for.
//
//   class Walker : public engine::app::HostDriver { ... };
//   const bool registered = engine::app::RegisterHostDriver(
//       "walker", [](engine::app::Host& host) -> engine::app::HostDriverResult {
//           return std::unique_ptr<engine::app::HostDriver>(std::make_unique<Walker>());
//       });
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Result.h"

namespace engine {
class InputState;
class Runtime;
}  // namespace engine

namespace engine::app {

class Host;
struct RunSummary;

// What a driver sees of one frame; valid during OnFrame only.
struct DriverFrame {
    // The frame whose input step is running, counting from 1.
    int64_t frame = 0;
    // Simulated seconds (unscaled) at the start of this frame.
    double time = 0;
    // Events given here (OnPointerDown, OnPointerMove, OnPointerUp,
    // OnKeyDown, OnKeyUp) show in this frame's input.
    InputState& input;
    // The scenes as this frame sees them: a pending load has already
    // replaced them.
    Runtime& runtime;
};

class HostDriver {
  public:
    virtual ~HostDriver() = default;

    // Once per frame, before the frame's input is read. An exception ends
    // the run with a failed summary.
    virtual void OnFrame(DriverFrame& frame) = 0;
    // Read after every frame; true ends the run after it.
    virtual bool Done() const = 0;
    // A count that grows whenever the driver gets on (a level won); the
    // stall guard ends a run in which it stays the same too long.
    virtual uint64_t Progress() const = 0;
    // What the driver is waiting for, for the stall guard's message.
    virtual std::string Waiting() const { return {}; }
    // After the last frame, before the summary line: the driver's own
    // closing lines, and a failed summary when it did not do what was asked.
    virtual void Finish(RunSummary& summary) { (void)summary; }
};

using HostDriverResult = Result<std::unique_ptr<HostDriver>>;
// Makes the driver for a run; called by Init once the content is installed
// and the start-up hooks have run, before the first scene loads. An error
// (a bad option value) refuses the run with that message.
using HostDriverFactory = std::function<HostDriverResult(Host& host)>;

// Safe from static initialisers. A second registration of a name replaces
// the first. Returns true, for `const bool registered = ...`.
bool RegisterHostDriver(const std::string& name, HostDriverFactory factory);
// The factory registered under `name`, or null.
const HostDriverFactory* FindHostDriver(const std::string& name);

}  // namespace engine::app
