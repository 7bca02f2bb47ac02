#pragma once
// Lets the figure's bodies be pushed out of overlaps quickly: once, after
// every component's start-up step (the level controller has gathered the
// bodies by then), their depenetration speed is set to 80 units per second.
#include "framework/di/InjectedMono.h"

namespace rope_v2 {

class CharacterRigidBodyComponent : public framework::InjectedMono {
  public:
    static constexpr int DepenetrationVelocity = 80;

    static void Reflect(engine::reflect::Registrar<CharacterRigidBodyComponent>& r);

  protected:
    void OnSyncAfterStart() override;
};

}  // namespace rope_v2
