#include "rope_v2/SaveAndReadManager.h"

#include <cmath>

#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "framework/utils/EntityUtils.h"
#include "pose_v1/ScreenshotHandler.h"
#include "rope_v2/ListsContainer.h"
#include "rope_v2/PointsSetter.h"
#include "rope_v2/RopeAttach.h"

namespace rope_v2 {

LIMBER_REFLECT_CLASS(SaveAndReadManager, framework::InjectedMono);

void SaveAndReadManager::Reflect(engine::reflect::Registrar<SaveAndReadManager>& r) {
    r.Field("levelIndex", &SaveAndReadManager::levelIndex);
    r.Field("silhouetteNumber", &SaveAndReadManager::silhouetteNumber);
    r.Field("screenShotSize", &SaveAndReadManager::screenShotSize);
    r.Field("positionsPresets", &SaveAndReadManager::positionsPresets);
    r.Find("_lists", &SaveAndReadManager::_lists);
    r.Find("_pointsSetter", &SaveAndReadManager::_pointsSetter);
    r.Method("SetPositions", &SaveAndReadManager::SetPositions);
    r.Method("TakeScreenShot", &SaveAndReadManager::TakeScreenShot);
    r.Button("SetPositions", &SaveAndReadManager::SetPositions);
    r.Button("TakeScreenShot", &SaveAndReadManager::TakeScreenShot);
}

engine::Vec3 SaveAndReadManager::TargetOf(pose_v1::BodyPart part) {
    if (!positionsPresets)
        return engine::Vec3(0);
    return positionsPresets->ReturnNecessaryPosition(levelIndex - 1, silhouetteNumber - 1, part);
}

void SaveAndReadManager::ApplyTargets() {
    if (!_lists)
        return;
    for (const engine::Ref<RopeAttach>& ref : _lists->RopeAttaches)
        if (RopeAttach* attach = ref.Get())
            attach->idealPosition = TargetOf(attach->currentBodyPart);
}

void SaveAndReadManager::Initialize() {
    ApplyTargets();
    SetAttaches();
}

int SaveAndReadManager::CurrentSilhouettesCount() const {
    // `index` is 0-based, `levelIndex` 1-based: the same entry the lookups
    // address with levelIndex - 1.
    if (positionsPresets)
        if (const Level* level =
                static_cast<const PointsPositions&>(*positionsPresets).FindLevel(levelIndex - 1))
            return static_cast<int>(level->silhouettes.size());
    return 1;
}

void SaveAndReadManager::ChangeCurrentSilhouette() {
    ++silhouetteNumber;
    ApplyTargets();
}

void SaveAndReadManager::SetAttaches() {
    engine::Log::Info("Find body part");
    for (pose_v1::BodyPart part : _bodyParts) {
        const engine::Vec3 target = TargetOf(part);
        RopeAttach* attach = nullptr;
        if (_lists)
            for (const engine::Ref<RopeAttach>& ref : _lists->RopeAttaches)
                if (ref && ref->currentBodyPart == part) {
                    attach = ref.Get();
                    break;
                }
        // A level without this limb has nothing to stand a circle for.
        if (!attach)
            continue;
        engine::Log::Info("{}", attach->GetEntity()->Name());
        if (_pointsSetter)
            _pointsSetter->SetCircle(part, {target.x, target.y, attach->CurrentPosition().z});
    }
    engine::Log::Info("Found body part");
}

void SaveAndReadManager::SetPositions() {
    engine::Log::Info("current position number {} current level {}", silhouetteNumber - 1, levelIndex - 1);
    // Only the pose standing now: a second recording in one run replaces
    // the first instead of trailing behind it.
    _listWithPositions.clear();
    if (_lists && !_lists->RopeAttaches.empty()) {
        for (const engine::Ref<RopeAttach>& ref : _lists->RopeAttaches)
            if (RopeAttach* attach = ref.Get())
                _listWithPositions.push_back(attach->CreateIdealPosition());
    } else {
        // The level's start-up has not gathered the attaches (a scene opened
        // in the editor, which does not run the game): the scene's own, in
        // the gathering's order. No positions would wipe the pose's targets.
        for (RopeAttach* attach : framework::EntityUtils::Find<RopeAttach>())
            _listWithPositions.push_back(attach->CreateIdealPosition());
    }
    if (!positionsPresets) {
        engine::Log::Error("SaveAndReadManager on '{}' has no pose data to record into", GetEntity()->Name());
        return;
    }
    positionsPresets->CreateLevelPreset(levelIndex - 1, silhouetteNumber - 1, _listWithPositions);
}

void SaveAndReadManager::TakeScreenShot() {
    const int width = static_cast<int>(std::lround(screenShotSize.x));
    const int height = static_cast<int>(std::lround(screenShotSize.y));
    // The handler of this scene, not the one made last: an editor's copy of
    // the scene, loaded after it, has a handler of its own that pictures
    // nothing.
    const std::vector<pose_v1::ScreenshotHandler*> handlers =
        framework::EntityUtils::Find<pose_v1::ScreenshotHandler>();
    if (handlers.empty()) {
        pose_v1::ScreenshotHandler::TakeScreenShot_Static(width, height, silhouetteNumber);
        return;
    }
    handlers.front()->TakeScreenshot(width, height, silhouetteNumber);
}

}  // namespace rope_v2
