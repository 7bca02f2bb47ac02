#pragma once
// What an animator plays: a controller's layout (parameters and states) and
// the clip each of its motions resolves to. An AnimatorController answers
// with its own clips; an AnimatorOverrideController with its base's layout
// and some clips replaced.
#include <cstdint>

#include "engine/content/DataAsset.h"
#include "engine/reflect/Reflect.h"

namespace engine::anim {

class AnimationClip;
class AnimatorController;

class RuntimeAnimatorController : public content::DataAsset {
  public:
    // The parameters and states; null when there is none (an override
    // controller without a base), which plays nothing.
    virtual const AnimatorController* Layout() const = 0;
    // The clip a motion naming `original` plays.
    virtual AnimationClip* Resolve(AnimationClip* original) const = 0;
    // Changes whenever Resolve may answer differently: an animator playing
    // this controller binds again, keeping its parameters and time.
    uint64_t Revision() const { return revision_; }

    static void Reflect(reflect::Registrar<RuntimeAnimatorController>&) {}

  protected:
    void Touch() { ++revision_; }

  private:
    uint64_t revision_ = 0;
};

}  // namespace engine::anim
