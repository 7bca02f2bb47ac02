/*
 * Switches one group of points off on the start-level signal and on again when the finish is
 * shown. With no group set, both do nothing.
 */
#include "rope_v2/PointsShowingManager.h"

#include "engine/core/Entity.h"
#include "engine/core/Log.h"

namespace rope_v2 {

LIMBER_REFLECT_CLASS(PointsShowingManager, framework::InjectedMono);

void PointsShowingManager::Reflect(engine::reflect::Registrar<PointsShowingManager>& r) {
    r.Field("points", &PointsShowingManager::points);
    r.Method("OnShowFinishLevel", &PointsShowingManager::OnShowFinishLevel);
}

void PointsShowingManager::OnSyncStart() {
    // Without a signal bus nothing is subscribed and the group is not hidden at the start.
    if (_signalBus)
        _signalBus->Sub(this, &PointsShowingManager::OnTapStart);
}

void PointsShowingManager::OnTapStart(ui::StartMenu::OnStartLevel) {
    if (points)
        points->SetActive(false);
}

void PointsShowingManager::OnShowFinishLevel() {
    if (points)
        points->SetActive(true);
}

}  // namespace rope_v2
