#pragma once
// The engine context's animation service: evaluates every enabled, active
// animator once per frame from its hook in FramePhase::Animation, in the
// order they were enabled. Made on first use (an animator's OnEnable) and
// gone with the context.
#include <cstddef>
#include <vector>

#include "engine/core/Runtime.h"

namespace engine::anim {

class Animator;

class AnimatorSystem {
  public:
    // Hooks into the current context's runtime.
    AnimatorSystem();
    ~AnimatorSystem();
    AnimatorSystem(const AnimatorSystem&) = delete;
    AnimatorSystem& operator=(const AnimatorSystem&) = delete;

    static AnimatorSystem& Current();

    // Animators enabled or disabled while the frame evaluates (a clip that
    // switches an entity off or on) take effect at once: one switched off
    // is not evaluated later in that pass, one switched on is.
    void Add(Animator& animator);
    void Remove(Animator& animator);
    size_t Count() const { return live_; }

    void Tick(float deltaTime);

  private:
    void Compact();

    Runtime* runtime_ = nullptr;
    Runtime::HookId hook_ = 0;
    std::vector<Animator*> animators_;  // null where one left during a pass
    size_t live_ = 0;
    int passes_ = 0;
};

}  // namespace engine::anim
