#pragma once
// Paints the target circles and keeps them turned to the camera. The turn
// runs as a frame routine from Subscribe (the level's start-up) to
// UnSubscribe (the clean-up after the finish); a circle moved in between
// keeps its rotation until the routine's next step turns it.
#include "engine/core/Math.h"
#include "engine/routine/Routine.h"
#include "framework/di/InjectedMono.h"
#include "pose_v1/BodyPart.h"

namespace rope_v2 {

class Circles;

class UVUtils : public framework::InjectedMono {
  public:
    static constexpr engine::Color RightColor{0, 1, 0, 1};
    static constexpr engine::Color WrongColor{1, 1, 1, 1};

    void Subscribe();
    void UnSubscribe();
    // Green while the limb is close to its target, white otherwise, at the
    // circle's current visibility.
    void Paint(bool rightPosition, pose_v1::BodyPart partTracker);
    void Made(pose_v1::BodyPart partTracker);
    void ReturnVisibility();

    Circles* GetCircles() const { return _circles.Get(); }
    // The colour of the last paint, of any circle.
    static engine::Color LastPaintColor() { return _temporaryColor; }

    static void Reflect(engine::reflect::Registrar<UVUtils>& r);

  private:
    engine::Routine OnStartUVView();
    void FaceCamera();

    engine::RoutineHandle _uvUtilsRoutine;
    engine::Ref<Circles> _circles;
    static engine::Color _temporaryColor;
};

}  // namespace rope_v2
