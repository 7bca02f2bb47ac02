#pragma once
// A controller that plays its base controller's states and parameters with
// some clips replaced, each named by the name of the clip it replaces:
//
//   {"type": "AnimatorOverrideController", "fields": {
//     "controller": {"asset": "assets/anim/figure_poses.json"},
//     "overrides": [{"original": "star", "clip": {"asset": "clips/dance.json"}}]}}
//
// At run time `overrides["star"] = clip` replaces the clip named "star"
// (null puts the original back); animators playing this controller pick the
// change up on their next evaluation. A loaded controller is shared by
// everything that loaded its path, so a replacement holds for all of them.
// Replacements are held weakly: a clip destroyed while it stands in plays
// as the original again.
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/RuntimeAnimatorController.h"
#include "engine/core/Object.h"

namespace engine::anim {

struct ClipOverride {
    std::string original;
    Ref<AnimationClip> clip;
    static void Reflect(reflect::Registrar<ClipOverride>& r);
};

class AnimatorOverrideController : public RuntimeAnimatorController {
  public:
    AnimatorOverrideController() = default;
    explicit AnimatorOverrideController(AnimatorController* base);

    const AnimatorController* Layout() const override { return base_; }
    AnimationClip* Resolve(AnimationClip* original) const override;

    AnimatorController* BaseController() const { return base_; }
    void SetBaseController(AnimatorController* base);

    // The replacement for the base's clip named `name` (null for none).
    AnimationClip* Get(std::string_view name) const;
    // Replaces the base's clip named `name`; null removes the replacement.
    // A name none of the base's clips has is refused with a warning
    // (false): it would replace nothing, and a typo should not pass quietly.
    bool Set(std::string_view name, AnimationClip* clip);

    // overrides[name] = clip; reading it gives the replacement or null.
    class Slot {
      public:
        Slot& operator=(AnimationClip* clip) {
            owner_.Set(name_, clip);
            return *this;
        }
        operator AnimationClip*() const { return owner_.Get(name_); }

      private:
        friend class AnimatorOverrideController;
        Slot(AnimatorOverrideController& owner, std::string_view name) : owner_(owner), name_(name) {}
        AnimatorOverrideController& owner_;
        std::string name_;
    };
    Slot operator[](std::string_view name) { return Slot(*this, name); }

    static void Reflect(reflect::Registrar<AnimatorOverrideController>& r);

  private:
    bool NamesBaseClip(std::string_view name) const;
    void CheckListed() const;

    AnimatorController* base_ = nullptr;
    std::vector<ClipOverride> overrides_;
    // Content's list is checked against the base on first use (fields are
    // read after construction, in no set order, and nothing runs after them).
    mutable bool checked_ = false;
};

}  // namespace engine::anim
