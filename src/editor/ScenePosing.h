#pragma once
// Posing in edit mode: the designer bends a figure in the scene view the way
// a player would, to record the pose with the scene's authoring buttons,
// without the game running.
//
// A press takes hold of a pose handle, tried in this order:
//   - a rope whose active particle lies within kGrabRadius pixels of the
//     press on screen (the nearest such particle of all ropes): while held,
//     the particle is pulled towards the pointer at every physics step
//     through the rope's written velocities, as a player's finger pulls it,
//     and the bodies the rope holds follow through the physics. Let go, the
//     particle stays pinned where the pointer left it (one pin per rope; a
//     new press on the rope moves it), so a pose built rope by rope holds
//     while the designer records it: a hanging figure would otherwise swing
//     back to its rest hang. A press on a rope's drawing farther from its
//     particles takes the rope too, at its particle nearest the press;
//   - an IK goal: the goal entity of a limb of a FullBodyIK, anything below
//     it (a limb's marker), or a bone of the limb's chain (upper, lower,
//     end) or anything below one (the bone's mesh), picked as the scene view
//     picks. While held the goal follows the
//     pointer in the plane facing the camera at the goal's own depth,
//     keeping the offset of the press, and the limb bends after it.
//
// Step advances what posing needs and nothing else: the physics worlds (the
// ropes step inside them) by whole fixed steps of the run's fixed time, the
// bodies' poses written back, the ropes redrawn, the IK solved. No
// behaviour's Start, Update, FixedUpdate or LateUpdate runs, and no routine,
// tween, timeline or animator: the game's logic never sees the pose, so it
// cannot snap a limb onto an old target, count an attempt or move the level
// on while the designer works.
//
// What posing moves is simulated state; EditorSession keeps it out of the
// scene's description (BeginPose). References are weak: a scene rebuilt
// under a hold (undo, end of the pose) leaves nothing held.
#include <optional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class Camera;
class Entity;
class Rope;
class Scene;
}  // namespace engine

namespace editor {

class ScenePoser {
  public:
    // Screen pixels around a press within which a rope particle is taken.
    static constexpr float kGrabRadius = 24.f;
    // Per second: a held particle's velocity is its offset to the pointer
    // times this.
    static constexpr float kPullSpeed = 10.f;

    // Takes hold of the handle under `screenPoint` (the camera's screen
    // pixels, origin bottom left); false when there is none.
    bool Press(const engine::Scene& scene, engine::Camera& camera, engine::Vec2 screenPoint);
    // The pointer moved while held.
    void Drag(engine::Vec2 screenPoint);
    void Release();
    bool Holding() const;
    // The held goal's or rope's entity; null when nothing is held.
    engine::Entity* HeldEntity() const;
    // Ropes pinned where they were let go.
    int PinCount() const;
    // Lets go of everything, pins too (the pose ended).
    void Clear();

    // One editor frame of `dt` seconds of posing.
    void Step(double dt);

  private:
    engine::Ref<engine::Camera> camera_;
    engine::Ref<engine::Entity> goal_;
    engine::Vec3 goalOffset_{0.f};  // goal minus the pressed point, world
    engine::Ref<engine::Rope> rope_;
    int particle_ = -1;                   // the rope's solver index
    engine::Vec3 anchor_{0.f};            // a world point at the handle's depth
    std::optional<engine::Vec3> target_;  // where the pointer is, world
    double accumulator_ = 0;
    struct Pin {
        engine::Ref<engine::Rope> rope;
        int particle = -1;
        engine::Vec3 target{0.f};  // world
    };
    std::vector<Pin> pins_;
};

// The IK goal that a press on `picked` takes hold of (see above); null when
// it is no goal, below none and no bone of a limb's chain.
engine::Entity* PoseGoalFor(const engine::Scene& scene, engine::Entity* picked);

}  // namespace editor
