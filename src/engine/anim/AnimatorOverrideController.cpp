/*
 * Stands in for a base controller, swapping clips by name when an animator binds. Resolve() is the
 * path animators use, going from an original clip to its replacement, while Get() and Set() edit
 * the list by name. Names are checked against the base's clips in two places: Set() refuses an
 * unknown one, and entries that came from content are checked at the first Resolve().
 */
#include "engine/anim/AnimatorOverrideController.h"

#include <algorithm>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Log.h"

namespace engine::anim {

LIMBER_REFLECT_STRUCT(ClipOverride);
LIMBER_REFLECT_CLASS(AnimatorOverrideController, engine::anim::RuntimeAnimatorController);

void ClipOverride::Reflect(reflect::Registrar<ClipOverride>& r) {
    r.Field("original", &ClipOverride::original);
    r.Field("clip", &ClipOverride::clip);
}

void AnimatorOverrideController::Reflect(reflect::Registrar<AnimatorOverrideController>& r) {
    r.Field("controller", &AnimatorOverrideController::base_);
    r.Field("overrides", &AnimatorOverrideController::overrides_);
}

AnimatorOverrideController::AnimatorOverrideController(AnimatorController* base) : base_(base) {}

void AnimatorOverrideController::SetBaseController(AnimatorController* base) {
    base_ = base;
    // The listed names were checked against the old base, so the next Resolve() has to check them
    // again.
    checked_ = false;
    Touch();
}

bool AnimatorOverrideController::NamesBaseClip(std::string_view name) const {
    if (!base_)
        return false;
    const std::vector<AnimationClip*> clips = base_->AnimationClips();
    // Dereferencing is fine here because AnimationClips() leaves out null clips.
    return std::any_of(clips.begin(), clips.end(), [&](const AnimationClip* c) { return c->Name() == name; });
}

void AnimatorOverrideController::CheckListed() const {
    if (checked_)
        return;
    // Set before the loop, so a bad name is warned about once per base and not on each Resolve().
    // An unknown name stays in the list, where it matches no clip of the base.
    checked_ = true;
    for (const ClipOverride& o : overrides_) {
        if (!NamesBaseClip(o.original))
            Log::Warning(
                "Override controller '{}': its base controller has no clip named '{}'; nothing replaced",
                Name(), o.original);
    }
}

AnimationClip* AnimatorOverrideController::Resolve(AnimationClip* original) const {
    if (!original)
        return nullptr;
    CheckListed();
    for (const ClipOverride& o : overrides_) {
        // The first entry with the name decides. If its clip has been destroyed, the original
        // plays and later entries are not tried.
        if (o.original == original->Name()) {
            AnimationClip* clip = o.clip.Get();
            return clip ? clip : original;
        }
    }
    return original;
}

AnimationClip* AnimatorOverrideController::Get(std::string_view name) const {
    for (const ClipOverride& o : overrides_) {
        if (o.original == name)
            return o.clip.Get();
    }
    return nullptr;
}

// The name check applies to removal as well, so a null clip for a name the base lacks also returns
// false.
bool AnimatorOverrideController::Set(std::string_view name, AnimationClip* clip) {
    if (!NamesBaseClip(name)) {
        Log::Warning("Override controller '{}': its base controller has no clip named '{}'; nothing replaced",
                     Name(), name);
        return false;
    }
    Touch();
    const auto it = std::find_if(overrides_.begin(), overrides_.end(),
                                 [&](const ClipOverride& o) { return o.original == name; });
    // Removing a replacement that was not there changes no entry and still counts as success.
    if (!clip) {
        if (it != overrides_.end())
            overrides_.erase(it);
    } else if (it != overrides_.end()) {
        it->clip = Ref<AnimationClip>(clip);
    } else {
        overrides_.push_back(ClipOverride{std::string(name), Ref<AnimationClip>(clip)});
    }
    return true;
}

}  // namespace engine::anim
