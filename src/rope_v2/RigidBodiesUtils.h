#pragma once
// Freezes and releases the figure as a group: the bodies of ListsContainer
// (every body but the rope attaches) or the attaches themselves, each list
// walked in its order.
#include "framework/di/InjectedMono.h"

namespace rope_v2 {

class ListsContainer;

class RigidBodiesUtils : public framework::InjectedMono {
  public:
    // Every attach is released, placed or not.
    void UnFreezeRopeAttaches();
    void ChangeDepenetrationVelocity(int changeRate);
    // Kinematic, then frozen on every axis: the pose holds while the figure
    // celebrates.
    void FreezeAllRigidBodies();
    void UnFreezeAllRigidBodies();

    static void Reflect(engine::reflect::Registrar<RigidBodiesUtils>& r);

  private:
    engine::Ref<ListsContainer> _lists;
};

}  // namespace rope_v2
