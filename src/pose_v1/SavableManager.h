#pragma once
// The level's preset record keeper, on the level's system entity. It tells
// the pose checker the level's number and how many silhouettes the level
// has (the count of the preset asset's entry for this level, when there is
// one), and offers the level designer three inspector buttons:
//   "Save Effectors Position"  records the current positions of the markers
//                              of figure `savableID` as the presets of
//                              silhouette `silhouetteNumber` (in memory; the
//                              asset is reached through Presets() to save it);
//   "Save Picture"             a screenshot of the pose through the scene's
//                              ScreenshotHandler;
//   "Clear Level Data"         does nothing.
// `levelIndex` and `silhouetteNumber` are one-based here; the presets are
// keyed zero-based.
#include "engine/core/Math.h"
#include "framework/di/InjectedMono.h"
#include "pose_v1/GirlsID.h"

namespace pose_v1 {

class CollectionsHandler;
class MovingPointsPresets;

class SavableManager : public framework::InjectedMono {
  public:
    int levelIndex = 1;
    int silhouetteNumber = 1;
    engine::Ref<MovingPointsPresets> presets;
    GirlsID savableID = GirlsID::A1;
    int totalSilhouettesCount = 1;
    // Width and height in pixels of an authoring screenshot.
    engine::Vec2 screenShotSize{1280, 720};

    MovingPointsPresets* Presets() const { return presets.Get(); }

    void SetPositions();
    void SetImage();
    void ClearAllLevelData();

    static void Reflect(engine::reflect::Registrar<SavableManager>& r);

  protected:
    void OnSyncStart() override;

  private:
    engine::Ref<CollectionsHandler> _mainHandler;
};

}  // namespace pose_v1
