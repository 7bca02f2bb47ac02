#pragma once
// Lets the player drag one rope. While running, each press of the primary
// pointer looks for the rope's active particle nearest the pointer on
// screen; within `radius` it is grabbed (Touched is fired) and pulled
// towards the pointer every physics step until the pointer is released.
//
// The screen distance is taken between 3-component screen points: the
// particle's (pixels, and its depth in front of the camera in world units)
// and the pointer's (pixels, depth 0). The depth counts, so `radius` must
// exceed the rope's distance from the camera.
//
// The grabbed particle is named by its index in the rope's solver, the one
// index every particle list of the rope shares, so the particle pulled is
// the one that was touched whatever the rope's inactive particles are.
//
// Every rope runs its own drag routine: one press may grab a particle on
// each rope that has one in range.
#include "engine/core/Math.h"
#include "engine/core/Transform.h"
#include "engine/rope/Rope.h"
#include "engine/routine/Routine.h"
#include "framework/di/InjectedMono.h"

namespace rope_v2 {

class RopeMover : public framework::InjectedMono {
  public:
    engine::Ref<engine::Rope> ropeActor;
    // Per second: the particle's velocity is the offset to the pointer
    // times this.
    float movingSpeed = 10.f;
    float radius = 100.f;

    // Remembers the rope's parent, the space its particles live in.
    void Initialize();
    // Starts the drag routine (a running one is replaced); it waits for a
    // fresh press.
    void OnStartMovingRopes();
    // Stops it. The particle keeps the velocity last written for the solver
    // to finish.
    void OnEndMovingRopes();

    // Between OnStartMovingRopes and OnEndMovingRopes.
    bool IsMoving() const { return static_cast<bool>(_ropeMovingRoutine); }
    // The grabbed particle's solver index; -1 when the last press grabbed
    // nothing (or before any press).
    int ParticleIndex() const { return _particleIndex; }
    engine::Rope* Rope() const { return ropeActor.Get(); }

    static void Reflect(engine::reflect::Registrar<RopeMover>& r);

  private:
    engine::Routine MoveRopeParticles();
    void OnMoveRope();
    int OnSetClosestParticle();

    engine::Ref<engine::Transform> _ropeActorParent;
    engine::Vec3 _ropeMovingDirection{0};
    int _particleIndex = -1;
    engine::RoutineHandle _ropeMovingRoutine;
};

}  // namespace rope_v2
