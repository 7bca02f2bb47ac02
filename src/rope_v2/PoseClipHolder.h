#pragma once
// Authoring: holds the hanging figure in one of its pose clips, so that
// SaveAndReadManager's SetPositions records where the limb ends stand in
// that pose and TakeScreenShot pictures it. `poses` lists the clips by
// silhouette, the first for silhouette 1.
//
// HoldPose(n) only asks; the next Update freezes the figure's bodies
// (kinematic, as the celebration freezes them) and the rope attaches, and
// from then on every Update lays clip n over the bones of `figure` and
// stands each attach where its joint holds it on its limb: the place it had
// on the limb's body when the hold began. (A frozen figure would otherwise
// leave the free attaches behind.) Whether a rope reaches the limb end is
// the level builder's check, not this holder's. Asking is all a call
// changes at once, so an authoring script's call leaves the scene file
// alone; the pose arrives over the frames that follow.
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/core/Entity.h"
#include "framework/di/InjectedMono.h"

namespace rope_v2 {

class ListsContainer;
class RigidBodiesUtils;

class PoseClipHolder : public framework::InjectedMono {
  public:
    engine::Ref<engine::Entity> figure;
    std::vector<engine::Ref<engine::anim::AnimationClip>> poses;

    // `silhouette` counts from 1; a number without a clip is refused with
    // an error and the figure keeps what it holds.
    void HoldPose(int silhouette);
    // The bodies go back to physics at the next Update.
    void Release();

    // The clip held (or about to be); null when none.
    const engine::anim::AnimationClip* Held() const { return _held.Get(); }

    void Update() override;

    static void Reflect(engine::reflect::Registrar<PoseClipHolder>& r);

  private:
    struct HeldAttach {
        engine::Ref<engine::Transform> attach;
        engine::Ref<engine::Transform> limb;
        engine::Vec3 onLimb{0};  // in the limb body's own space
    };
    void Freeze();

    engine::Ref<RigidBodiesUtils> _rbUtils;
    engine::Ref<ListsContainer> _lists;
    std::vector<HeldAttach> _attaches;
    engine::Ref<engine::anim::AnimationClip> _held;
    bool _frozen = false;
    bool _releasing = false;
};

}  // namespace rope_v2
