#pragma once
// The target position of every limb, by level, silhouette and figure: a
// four-level tree of lists. Lookups match on the key fields (never on list
// positions) and take the first match. Level and silhouette numbers are
// zero-based here.
//
// Written by the authoring button "Save Effectors Position" (SavableManager)
// in memory only; whoever saves the asset writes ToContentJson() to its file.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/content/DataAsset.h"
#include "engine/core/Math.h"
#include "engine/core/Result.h"
#include "engine/reflect/Reflect.h"
#include "pose_v1/BodyPart.h"
#include "pose_v1/GirlsID.h"

namespace pose_v1 {

class MovingPoint;

struct Preset {
    BodyPart bodyPart = BodyPart::LeftArm;
    engine::Vec3 positionPreset{0, 0, 0};  // world

    static void Reflect(engine::reflect::Registrar<Preset>& r);
};

struct GirlsIDPreset {
    std::vector<Preset> bodyPresetParts;
    GirlsID id = GirlsID::A1;

    static void Reflect(engine::reflect::Registrar<GirlsIDPreset>& r);
};

struct SilhouettePresets {
    std::vector<GirlsIDPreset> girlsID;
    int silhouetteNumber = 0;

    static void Reflect(engine::reflect::Registrar<SilhouettePresets>& r);
};

struct LevelPresets {
    std::vector<SilhouettePresets> silhouettes;
    int levelID = 0;  // the scene's level number minus 1

    static void Reflect(engine::reflect::Registrar<LevelPresets>& r);
};

class MovingPointsPresets : public engine::content::DataAsset {
  public:
    std::vector<LevelPresets> levels;

    // The target of `part` for figure `girlID` in that level and silhouette;
    // an error naming the first key that has no match (there is no default).
    engine::Result<engine::Vec3> GetBodyPartPosition(BodyPart part, int levelIndex, int silhouetteNumber,
                                                     GirlsID girlID) const;
    // Replaces figure `girlID`'s presets of that silhouette with the current
    // world positions of `referenceWithMovingPoints`, in list order, making
    // the level, silhouette and figure entries that are missing. Other
    // figures, silhouettes and levels are untouched.
    void AddNewSilhouettePosition(int levelIndex, int silhouetteNumber,
                                  const std::vector<MovingPoint*>& referenceWithMovingPoints, GirlsID girlID);

    // The level entry of `levelIndex`, or null.
    const LevelPresets* FindLevel(int levelIndex) const;

    // The asset as a content file ({"type": ..., "fields": ...}), for the
    // editor or an authoring run to write.
    nlohmann::json ToContentJson() const;

    static void Reflect(engine::reflect::Registrar<MovingPointsPresets>& r);
};

}  // namespace pose_v1
