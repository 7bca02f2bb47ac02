#pragma once
// A callback with an optional target. A callback bound to an object is
// skipped once that object is destroyed; a callback bound to nothing (a free
// function or a lambda over plain data) always runs.
#include <functional>

#include "engine/core/Object.h"

namespace engine {

class Action {
  public:
    Action() = default;
    // Free callback: no target, always runs.
    template <typename F, typename = std::enable_if_t<std::is_invocable_v<F&>>>
    Action(F fn) : fn_(std::move(fn)) {}
    // Bound callback: runs only while `target` lives.
    template <typename F>
    Action(const Object* target, F fn) : fn_(std::move(fn)) {
        if (target)
            target_ = target->LivenessFlag();
        bound_ = true;
    }
    // Member function of a live object.
    template <typename T>
    static Action Bind(T* target, void (T::*method)()) {
        return Action(target, [target, method] { (target->*method)(); });
    }

    bool IsBound() const { return bound_; }
    bool HasCallable() const { return static_cast<bool>(fn_); }
    // False when the callback was bound to an object that no longer exists.
    bool TargetAlive() const { return !bound_ || (target_ && target_->alive); }
    // Runs the callback unless its target is gone. Returns whether it ran.
    // Exceptions propagate; callers that guard callbacks catch them.
    bool Invoke() const {
        if (!fn_ || !TargetAlive())
            return false;
        fn_();
        return true;
    }
    void operator()() const { Invoke(); }
    explicit operator bool() const { return HasCallable(); }

  private:
    std::function<void()> fn_;
    std::shared_ptr<Liveness> target_;
    bool bound_ = false;
};

}  // namespace engine
