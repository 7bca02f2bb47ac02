#include "engine/anim/AnimatorSystem.h"

#include "engine/anim/Animator.h"
#include "engine/core/EngineContext.h"

namespace engine::anim {

AnimatorSystem::AnimatorSystem() : runtime_(&EngineContext::Require().GetRuntime()) {
    hook_ = runtime_->AddHook(FramePhase::Animation, [this] { Tick(runtime_->Time().deltaTime); });
}

// The context drops its services before its runtime, so the runtime is
// still there to take the hook back.
AnimatorSystem::~AnimatorSystem() {
    runtime_->RemoveHook(hook_);
    for (Animator* animator : animators_) {
        if (animator)
            animator->system_ = nullptr;
    }
}

AnimatorSystem& AnimatorSystem::Current() {
    return EngineContext::Require().Get<AnimatorSystem>();
}

void AnimatorSystem::Add(Animator& animator) {
    if (animator.system_ == this)
        return;
    animator.system_ = this;
    animator.systemSlot_ = animators_.size();
    animators_.push_back(&animator);
    ++live_;
}

void AnimatorSystem::Remove(Animator& animator) {
    if (animator.system_ != this)
        return;
    animators_[animator.systemSlot_] = nullptr;
    animator.system_ = nullptr;
    --live_;
    if (passes_ == 0)
        Compact();
}

void AnimatorSystem::Tick(float deltaTime) {
    ++passes_;
    // By index: evaluation may enable animators (appended, evaluated in
    // this pass) or disable them (their slot reads null from then on).
    for (size_t i = 0; i < animators_.size(); ++i) {
        if (Animator* animator = animators_[i])
            animator->Evaluate(deltaTime);
    }
    if (--passes_ == 0)
        Compact();
}

void AnimatorSystem::Compact() {
    if (live_ == animators_.size())
        return;
    size_t out = 0;
    for (Animator* animator : animators_) {
        if (!animator)
            continue;
        animator->systemSlot_ = out;
        animators_[out++] = animator;
    }
    animators_.resize(out);
}

}  // namespace engine::anim
