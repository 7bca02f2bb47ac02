#pragma once
// Gathers the scene's effectors and markers into the shared ListsAndArrays
// record, on the level's system entity.
#include "framework/di/InjectedMono.h"
#include "pose_v1/ListsAndArrays.h"

namespace pose_v1 {

class CollectionsHandler : public framework::InjectedMono {
  public:
    ListsAndArrays listsAndArrays;

    // Appends every active Effector, then every active MovingPoint, in scene
    // order. It never clears: a second call lists everything twice.
    void Initialize();
    // Whether Initialize ran (the level's start-up step calls it): before,
    // the lists are empty whatever the scene holds.
    bool Gathered() const { return _gathered; }

    static void Reflect(engine::reflect::Registrar<CollectionsHandler>& r);

  private:
    bool _gathered = false;
};

}  // namespace pose_v1
