#pragma once
// Spins its own entity: a finish spin of ten turns every 20 seconds without
// end (the level flow starts it on Finish), and one turn of
// `withinStatesRotationSpeed` seconds, which is a duration despite its name.
#include "framework/di/InjectedMono.h"

namespace pose_v1 {

class RotationsManager : public framework::InjectedMono {
  public:
    static constexpr float kFinishSpinSeconds = 20.f;
    static constexpr float kFinishSpinDegrees = 3600.f;

    float withinStatesRotationSpeed = 2.5f;

    float RotationTime() const { return withinStatesRotationSpeed; }

    void OnRotateAfterChangeState();
    void OnRotateAtFinish();

    static void Reflect(engine::reflect::Registrar<RotationsManager>& r);
};

}  // namespace pose_v1
