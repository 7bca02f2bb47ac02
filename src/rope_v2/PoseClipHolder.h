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
// leave the free attaches behind.)
//
// With `reachMargin` above 0 the pose is held higher than the hang, by the
// least lift that puts every limb end at least reachMargin inside its
// rope's reach (its rest length from the rope's other end, in the x-y
// plane the detection compares in): the hanging figure's ropes are taut, so
// a pose at the hang itself could not be dragged to, while one a little
// above it is a lift the player pulls the limbs up to. A pose that no lift
// brings within reach is held at the lift that comes nearest, with an
// error; the level builder's reach check fails it. Asking is all a call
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
    // World units; 0 or less: the pose is held at the hang.
    float reachMargin = 0.f;

    // `silhouette` counts from 1; a number without a clip is refused with
    // an error and the figure keeps what it holds.
    void HoldPose(int silhouette);
    // The bodies go back to physics at the next Update.
    void Release();

    // The clip held (or about to be); null when none.
    const engine::anim::AnimationClip* Held() const { return _held.Get(); }
    // How far above the hang the pose is held (0 before the first hold).
    float Lift() const { return _lift; }

    // The least upward shift of a point `offset` from a rope's top (x-y
    // plane) that brings it within `reach` of the top; NaN when none does.
    static float LiftToReach(const engine::Vec2& offset, float reach);

    void Update() override;

    static void Reflect(engine::reflect::Registrar<PoseClipHolder>& r);

  private:
    struct HeldAttach {
        engine::Ref<engine::Transform> attach;
        engine::Ref<engine::Transform> limb;
        engine::Vec3 onLimb{0};   // in the limb body's own space
        engine::Vec3 ropeTop{0};  // world; valid with a rope
        float ropeLength = 0.f;   // 0: no rope holds this attach
    };
    void Freeze();
    void PlaceAttaches();
    // The lift for the attaches as they stand now (see reachMargin).
    float LiftForReach();

    engine::Ref<RigidBodiesUtils> _rbUtils;
    engine::Ref<ListsContainer> _lists;
    std::vector<HeldAttach> _attaches;
    engine::Ref<engine::anim::AnimationClip> _held;
    bool _frozen = false;
    bool _releasing = false;
    engine::Vec3 _hang{0};  // the figure's position when the hold began
    float _lift = 0.f;
    bool _reported = false;  // the lift of this hold has been logged
};

}  // namespace rope_v2
