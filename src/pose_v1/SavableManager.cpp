/*
 * At start-up this looks up the level's silhouette count in the preset asset; its inspector
 * buttons record marker positions or request a picture for the silhouette the fields name.
 * Recording picks out one figure's markers and hands them to the asset, while pictures go through
 * ScreenshotHandler's static call. The fields are read when a button is pressed, so they have to
 * be set beforehand.
 */
#include "pose_v1/SavableManager.h"

#include <cmath>
#include <vector>

#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "framework/utils/EntityUtils.h"
#include "pose_v1/CollectionsHandler.h"
#include "pose_v1/MovingPoint.h"
#include "pose_v1/MovingPointsPresets.h"
#include "pose_v1/ScreenshotHandler.h"

namespace pose_v1 {

LIMBER_REFLECT_CLASS(SavableManager, framework::InjectedMono);

void SavableManager::Reflect(engine::reflect::Registrar<SavableManager>& r) {
    r.Field("levelIndex", &SavableManager::levelIndex);
    r.Field("silhouetteNumber", &SavableManager::silhouetteNumber);
    r.Field("presets", &SavableManager::presets);
    r.Field("savableID", &SavableManager::savableID);
    r.Field("totalSilhouettesCount", &SavableManager::totalSilhouettesCount);
    r.Field("screenShotSize", &SavableManager::screenShotSize);
    r.Button("Save Effectors Position", &SavableManager::SetPositions);
    r.Button("Save Picture", &SavableManager::SetImage);
    r.Button("Clear Level Data", &SavableManager::ClearAllLevelData);
}

void SavableManager::OnSyncStart() {
    _mainHandler = GetComponent<CollectionsHandler>();
    // Without an asset, or without a matching entry, the count keeps the value set in its field.
    if (!presets)
        return;
    // The last entry for this level wins, as the designer's list reads.
    for (const LevelPresets& level : presets->levels)
        if (levelIndex == level.levelID + 1)
            totalSilhouettesCount = static_cast<int>(level.silhouettes.size());
}

// Each failed check returns before the asset is touched, so what was recorded earlier stays as it
// was.
void SavableManager::SetPositions() {
    engine::Log::Info("{} {}", levelIndex - 1, silhouetteNumber - 1);
    if (!presets) {
        engine::Log::Error("SavableManager on '{}' has no presets asset: nothing recorded",
                           GetEntity()->Name());
        return;
    }
    // The start step may not have run when the button is pressed, so the handler is looked up on
    // demand and kept.
    if (!_mainHandler)
        _mainHandler = GetComponent<CollectionsHandler>();
    if (!_mainHandler) {
        engine::Log::Error("SavableManager on '{}' has no CollectionsHandler beside it: nothing recorded",
                           GetEntity()->Name());
        return;
    }
    std::vector<MovingPoint*> markers;
    if (_mainHandler->Gathered()) {
        for (const engine::Ref<MovingPoint>& point : _mainHandler->listsAndArrays.allMovingPoints)
            if (point && point->id == savableID)
                markers.push_back(point.Get());
    } else {
        // The level's start-up has not gathered the markers (a scene opened in
        // the editor, which does not run the game): the scene's own, in the
        // order the gathering lists them. The empty list would record no limb
        // and wipe the silhouette's targets.
        for (MovingPoint* point : framework::EntityUtils::Find<MovingPoint>())
            if (point->id == savableID)
                markers.push_back(point);
    }
    // Level 3, silhouette 2 is recorded under the keys 2 and 1.
    presets->AddNewSilhouettePosition(levelIndex - 1, silhouetteNumber - 1, markers, savableID);
}

void SavableManager::SetImage() {
    // Rounds to the nearest pixel, as a plain cast would turn 1279.9 into 1279. The silhouette
    // number stays one-based here, unlike in the presets.
    ScreenshotHandler::TakeScreenShot_Static(static_cast<int>(std::lround(screenShotSize.x)),
                                             static_cast<int>(std::lround(screenShotSize.y)),
                                             silhouetteNumber);
}

void SavableManager::ClearAllLevelData() {}

}  // namespace pose_v1
