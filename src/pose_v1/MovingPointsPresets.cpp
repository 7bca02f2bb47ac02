/*
 * Stores and finds limb targets in nested lists keyed by level, silhouette, figure and body part.
 * GetBodyPartPosition descends one key at a time and stops with an error at the first without a
 * match; AddNewSilhouettePosition descends the first three keys and appends what is absent. Where
 * a list holds two entries with the same key, both use the earlier one, so the later is neither
 * read nor updated. ToContentJson turns the tree into JSON through the fields registered here.
 */
#include "pose_v1/MovingPointsPresets.h"

#include <fmt/format.h>

#include "engine/content/SceneWriter.h"
#include "engine/reflect/LoadContext.h"
#include "pose_v1/MovingPoint.h"

namespace pose_v1 {

LIMBER_REFLECT_STRUCT(Preset);
LIMBER_REFLECT_STRUCT(GirlsIDPreset);
LIMBER_REFLECT_STRUCT(SilhouettePresets);
LIMBER_REFLECT_STRUCT(LevelPresets);
LIMBER_REFLECT_CLASS(MovingPointsPresets, engine::content::DataAsset);

void Preset::Reflect(engine::reflect::Registrar<Preset>& r) {
    r.Field("bodyPart", &Preset::bodyPart);
    r.Field("positionPreset", &Preset::positionPreset);
}

void GirlsIDPreset::Reflect(engine::reflect::Registrar<GirlsIDPreset>& r) {
    r.Field("bodyPresetParts", &GirlsIDPreset::bodyPresetParts);
    r.Field("id", &GirlsIDPreset::id);
}

void SilhouettePresets::Reflect(engine::reflect::Registrar<SilhouettePresets>& r) {
    r.Field("girlsID", &SilhouettePresets::girlsID);
    r.Field("silhouetteNumber", &SilhouettePresets::silhouetteNumber);
}

void LevelPresets::Reflect(engine::reflect::Registrar<LevelPresets>& r) {
    r.Field("silhouettes", &LevelPresets::silhouettes);
    r.Field("levelID", &LevelPresets::levelID);
}

void MovingPointsPresets::Reflect(engine::reflect::Registrar<MovingPointsPresets>& r) {
    r.AssetMenu("Configs/MovingPointPresets", "MovingPointPresets");
    r.Field("levels", &MovingPointsPresets::levels);
}

namespace {
const char* GirlName(GirlsID id) {
    return id == GirlsID::A1 ? "A1" : id == GirlsID::B1 ? "B1" : "?";
}

// The asset holds no references to objects, so a save needs none.
class NoReferences final : public engine::reflect::SaveContext {
  public:
    nlohmann::json RefTo(const engine::Object*) override { return nullptr; }
};
}  // namespace

// The result points into `levels`, so it must not be kept across a change to that list, such as a
// level appended by AddNewSilhouettePosition.
const LevelPresets* MovingPointsPresets::FindLevel(int levelIndex) const {
    for (const LevelPresets& level : levels)
        if (level.levelID == levelIndex)
            return &level;
    return nullptr;
}

engine::Result<engine::Vec3> MovingPointsPresets::GetBodyPartPosition(BodyPart part, int levelIndex,
                                                                      int silhouetteNumber,
                                                                      GirlsID girlID) const {
    // Used only to prefix the error messages; the class name stands in when the asset has no path.
    const std::string asset = Path().empty() ? std::string("MovingPointsPresets") : Path();
    const LevelPresets* level = FindLevel(levelIndex);
    if (!level)
        return engine::MakeError("{}: no presets for level {}", asset, levelIndex);
    const SilhouettePresets* silhouette = nullptr;
    // With silhouettes numbered 0 and 2, asking for 2 finds the second entry, while asking for 1
    // leaves the pointer null and ends in the error below.
    for (const SilhouettePresets& s : level->silhouettes) {
        if (s.silhouetteNumber == silhouetteNumber) {
            silhouette = &s;
            break;
        }
    }
    if (!silhouette)
        return engine::MakeError("{}: level {} has no presets for silhouette {}", asset, levelIndex,
                                 silhouetteNumber);
    const GirlsIDPreset* girl = nullptr;
    for (const GirlsIDPreset& g : silhouette->girlsID) {
        if (g.id == girlID) {
            girl = &g;
            break;
        }
    }
    if (!girl)
        return engine::MakeError("{}: level {} silhouette {} has no presets for figure {}", asset, levelIndex,
                                 silhouetteNumber, GirlName(girlID));
    for (const Preset& preset : girl->bodyPresetParts)
        if (preset.bodyPart == part)
            return preset.positionPreset;
    return engine::MakeError("{}: level {} silhouette {} figure {} has no preset for {}", asset, levelIndex,
                             silhouetteNumber, GirlName(girlID), BodyPartName(part));
}

void MovingPointsPresets::AddNewSilhouettePosition(int levelIndex, int silhouetteNumber,
                                                   const std::vector<MovingPoint*>& referenceWithMovingPoints,
                                                   GirlsID girlID) {
    // Returns a reference to the entry inside the list, because edits to a copy would never reach
    // the asset. A push_back can relocate the entries, so a reference must not outlive the next
    // growth of its own list.
    auto findOrAppend = [](auto& list, auto matches, auto make) -> auto& {
        for (auto& entry : list)
            if (matches(entry))
                return entry;
        list.push_back(make());
        return list.back();
    };
    // The order is from the outside in: each later call grows only a list inside the entry just
    // found, so `level` and `silhouette` stay valid. On an empty asset, level 0 and silhouette 2
    // give one level holding one silhouette numbered 2 at list position 0.
    LevelPresets& level = findOrAppend(
        levels, [&](const LevelPresets& l) { return l.levelID == levelIndex; },
        [&] {
            LevelPresets l;
            l.levelID = levelIndex;
            return l;
        });
    SilhouettePresets& silhouette = findOrAppend(
        level.silhouettes, [&](const SilhouettePresets& s) { return s.silhouetteNumber == silhouetteNumber; },
        [&] {
            SilhouettePresets s;
            s.silhouetteNumber = silhouetteNumber;
            return s;
        });
    GirlsIDPreset& girl = findOrAppend(
        silhouette.girlsID, [&](const GirlsIDPreset& g) { return g.id == girlID; },
        [&] {
            GirlsIDPreset g;
            g.id = girlID;
            return g;
        });
    // Clearing first makes a repeated recording replace the old one: five markers after seven
    // leave five presets, not twelve. An empty marker list therefore wipes the figure's presets,
    // and later lookups fail at the body part.
    girl.bodyPresetParts.clear();
    for (MovingPoint* point : referenceWithMovingPoints) {
        // A null entry leaves its limb without a preset. Two markers for the same limb are both
        // stored, but the lookup returns the first.
        if (!point)
            continue;
        Preset preset;
        preset.bodyPart = point->bodyPart;
        preset.positionPreset = point->Position();
        girl.bodyPresetParts.push_back(preset);
    }
}

nlohmann::json MovingPointsPresets::ToContentJson() const {
    // If the type is not registered, the result still has its type name, with an empty "fields"
    // object.
    const engine::reflect::ClassInfo* info = engine::reflect::TypeRegistry::Instance().Find(typeid(*this));
    NoReferences refs;
    return {{"type", "MovingPointsPresets"},
            {"fields", info ? engine::content::WriteFields(*this, *info, refs) : nlohmann::json::object()}};
}

}  // namespace pose_v1
