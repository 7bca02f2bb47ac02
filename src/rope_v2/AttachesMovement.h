#pragma once
// The referee of a rope level. Every frame while detecting it compares each
// limb end with its target in the x-y plane of the attaches' parent (the
// limb's own depth is kept), paints the target circles, and on the frame the
// pointer is released snaps every free limb within `attachmentCheckerRadius`
// onto its target. Each snap is a correct attempt (RopeHints true); a
// release that snaps nothing is one wrong attempt. When every limb of the
// pose is placed it tells the level controller (ChangeState StatesChange),
// freezes the figure once the last snap has ended and hands over to the pose
// animation.
//
// Nothing turns green or snaps before the player has grabbed a rope once in
// the level (Touched). Detection runs from StartDetection until UnSubscribe,
// through the pauses between poses.
#include <vector>

#include "engine/core/Math.h"
#include "engine/routine/Routine.h"
#include "framework/di/InjectedMono.h"
#include "rope_v2/Touched.h"

namespace framework {
class WaitSystem;
}

namespace rope_v2 {

class AnimationRecordingUtils;
class Circles;
class ListsContainer;
class ParticleAttach;
class RigidBodiesUtils;
class RopeAttach;
class UVUtils;

class AttachesMovement : public framework::InjectedMono {
  public:
    // Snap radius, in the local units of the attaches' parent.
    float attachmentCheckerRadius = 0.2f;
    // Seconds of the snap tween, and the wait after the last snap before the
    // figure freezes.
    float movingToPointTime = 0.5f;

    // The level's start-up: finds the waits and the pose recorder, and
    // listens for rope grabs.
    void Subscribe();
    // 0.1 s after the level starts: gathers the snap effects and starts
    // detecting (a running detection is replaced).
    void StartDetection();
    // Stops detecting; grabs are still heard.
    void UnSubscribe();

    bool IsDetecting() const { return static_cast<bool>(_positionRoutine); }
    // Limbs snapped in the current pose.
    int PlacedCount() const { return _allPoints; }
    bool WasTouched() const { return _touched; }

    static void Reflect(engine::reflect::Registrar<AttachesMovement>& r);

  private:
    void OnTouchRope(Touched reference);
    engine::Routine DetectPosition();
    // One step of the routine, for the frame it runs in.
    void DetectOnce();
    void Snap(RopeAttach& attach);
    void ChangeCurrentSilhouette();

    engine::Ref<AnimationRecordingUtils> _animationsRecorder;
    std::vector<engine::Ref<ParticleAttach>> _allParticles;
    engine::RoutineHandle _positionRoutine;
    engine::Ref<framework::WaitSystem> _waitSystem;
    engine::Ref<ListsContainer> _lists;
    engine::Ref<RigidBodiesUtils> _rbUtils;
    engine::Ref<Circles> _circles;
    engine::Ref<UVUtils> _uvUtils;
    int _allPoints = 0;
    bool _touched = false;
    bool _subscribed = false;
    engine::Vec3 _temporaryIdealPosition{0};
};

}  // namespace rope_v2
