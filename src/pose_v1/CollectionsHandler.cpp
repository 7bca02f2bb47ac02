/*
 * Searches the scene for effectors and moving points and appends them to the record that other
 * code reads. Initialize has to run once before the lists are used.
 */
#include "pose_v1/CollectionsHandler.h"

#include "framework/utils/EntityUtils.h"
#include "pose_v1/Effector.h"
#include "pose_v1/MovingPoint.h"

namespace pose_v1 {

LIMBER_REFLECT_CLASS(CollectionsHandler, framework::InjectedMono);

void CollectionsHandler::Reflect(engine::reflect::Registrar<CollectionsHandler>&) {}

void CollectionsHandler::Initialize() {
    // Set even when the scene holds neither kind, so it says that the search ran, not that it
    // found something.
    _gathered = true;
    for (Effector* effector : framework::EntityUtils::Find<Effector>())
        listsAndArrays.allEffectors.emplace_back(effector);
    for (MovingPoint* point : framework::EntityUtils::Find<MovingPoint>())
        listsAndArrays.allMovingPoints.emplace_back(point);
}

}  // namespace pose_v1
