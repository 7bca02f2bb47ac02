#pragma once
// The context's IK service: solves every enabled FullBodyIK once per frame
// in FramePhase::IK, after tweens and LateUpdate and before rendering, so
// the goals count where this frame left them and the frame draws the
// solved pose.
//
// Made with its defaults on first use (`Current()`, from a component's
// OnEnable) and installed with its hook on the context's runtime; it goes
// with the context. Solvers run in the order they were enabled.
// Main thread only.
#include <vector>

#include "engine/core/Runtime.h"

namespace engine::ik {

class FullBodyIK;

class IkSystem {
  public:
    // Hooks into the current context's runtime.
    IkSystem();
    explicit IkSystem(Runtime& runtime);
    ~IkSystem();
    IkSystem(const IkSystem&) = delete;
    IkSystem& operator=(const IkSystem&) = delete;

    // The current context's system (made on first use).
    static IkSystem& Current();

    void Add(FullBodyIK* solver);
    void Remove(FullBodyIK* solver);
    int SolverCount() const { return static_cast<int>(solvers_.size()); }
    // One frame's solves, `dt` the frame's game time.
    void SolveAll(float dt);

  private:
    Runtime& runtime_;
    Runtime::HookId hook_ = 0;
    std::vector<FullBodyIK*> solvers_;  // enabled, so alive: OnDisable comes before destruction
};

}  // namespace engine::ik
