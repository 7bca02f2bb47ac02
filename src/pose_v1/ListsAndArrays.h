#pragma once
// The scene's effectors and target markers, gathered once by
// CollectionsHandler and shared by reference: the pose checker keeps the
// very list `allMovingPoints` as its markers still to be placed (it removes
// placed ones and refills it for each silhouette), and the preset tool
// records from it.
#include <vector>

#include "engine/core/Object.h"

namespace pose_v1 {

class Effector;
class MovingPoint;

struct ListsAndArrays {
    std::vector<engine::Ref<MovingPoint>> allMovingPoints;
    std::vector<engine::Ref<Effector>> allEffectors;
};

}  // namespace pose_v1
