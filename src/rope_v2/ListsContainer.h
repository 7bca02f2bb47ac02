#pragma once
// The rope attaches and the figure's other rigid bodies of a level, gathered
// once by the level controller at its start-up step. Entries are held
// weakly: one destroyed later reads as empty and the group operations skip
// it.
#include <vector>

#include "engine/core/Object.h"
#include "engine/physics/Rigidbody.h"
#include "framework/di/InjectedMono.h"

namespace rope_v2 {

class RopeAttach;

class ListsContainer : public framework::InjectedMono {
  public:
    // Every RopeAttach of the scene, in the engine's search order.
    std::vector<engine::Ref<RopeAttach>> RopeAttaches;
    // Every rigid body of the scene whose entity is not tagged "Attach".
    std::vector<engine::Ref<engine::Rigidbody>> AllRigidbodies;

    // Appends what the scene holds now; called once per level.
    void Initialize();
    int AttachesCount() const { return static_cast<int>(RopeAttaches.size()); }

    static void Reflect(engine::reflect::Registrar<ListsContainer>& r);
};

}  // namespace rope_v2
