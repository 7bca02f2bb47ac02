#pragma once
// The pose data of one level scene: gives the rope attaches the targets of
// the current silhouette and stands the target circles on them, moves on to
// the next silhouette when told, and offers the authoring commands that
// record the current pose into the data and take its picture.
//
// Numbers: `levelIndex` and `silhouetteNumber` count from 1 (the scene's
// level, the pose being played); the data counts both from 0.
#include <array>
#include <vector>

#include "engine/core/Math.h"
#include "framework/di/InjectedMono.h"
#include "pose_v1/BodyPart.h"
#include "rope_v2/PointsPositions.h"
#include "rope_v2/Position.h"

namespace rope_v2 {

class ListsContainer;
class PointsSetter;

class SaveAndReadManager : public framework::InjectedMono {
  public:
    int levelIndex = 1;
    int silhouetteNumber = 1;
    // Width and height in pixels of an authoring picture.
    engine::Vec2 screenShotSize{1080, 1920};
    engine::Ref<PointsPositions> positionsPresets;

    // Every attach takes its target in the current silhouette; the circles
    // stand on them.
    void Initialize();
    // Silhouettes of this level in the data; 1 when the data has no entry
    // for the level.
    int CurrentSilhouettesCount() const;
    // The next silhouette: attach targets change, circles stay until
    // SetAttaches.
    void ChangeCurrentSilhouette();
    // Stands each limb's circle at its target's x and y, in the plane of
    // the limb (the attach's own depth).
    void SetAttaches();

    // Authoring: records where the attaches stand now as the current
    // silhouette, replacing an earlier recording of it.
    void SetPositions();
    // Authoring: the screenshot camera's next picture is written as the
    // current silhouette's picture (pose_v1::ScreenshotHandler names the
    // file by the level and `silhouetteNumber`).
    void TakeScreenShot();

    static void Reflect(engine::reflect::Registrar<SaveAndReadManager>& r);

  private:
    void ApplyTargets();
    engine::Vec3 TargetOf(pose_v1::BodyPart part);

    engine::Ref<ListsContainer> _lists;
    engine::Ref<PointsSetter> _pointsSetter;
    std::array<pose_v1::BodyPart, 4> _bodyParts{pose_v1::BodyPart::LeftArm, pose_v1::BodyPart::LeftFoot,
                                                pose_v1::BodyPart::RightArm, pose_v1::BodyPart::RightFoot};
    std::vector<Position> _listWithPositions;
};

}  // namespace rope_v2
