/*
 * Stores and looks up target poses by matching numbers in nested lists: level, then silhouette,
 * then body part. Reading walks that path and falls back to the zero vector at the step that finds
 * no match. Recording walks the first two steps, adds what is absent and then replaces the whole
 * list of positions.
 */
#include "rope_v2/PointsPositions.h"

#include "engine/core/Log.h"

namespace rope_v2 {

LIMBER_REFLECT_STRUCT_AS(Silhouette, "rope_v2::Silhouette");
LIMBER_REFLECT_STRUCT_AS(Level, "rope_v2::Level");
LIMBER_REFLECT_CLASS(PointsPositions, engine::content::DataAsset);

void Silhouette::Reflect(engine::reflect::Registrar<Silhouette>& r) {
    r.Field("positionNumber", &Silhouette::positionNumber);
    r.Field("positions", &Silhouette::positions);
}

void Level::Reflect(engine::reflect::Registrar<Level>& r) {
    r.Field("index", &Level::index);
    r.Field("silhouettes", &Level::silhouettes);
}

void PointsPositions::Reflect(engine::reflect::Registrar<PointsPositions>& r) {
    r.Field("allLevels", &PointsPositions::allLevels);
}

const Level* PointsPositions::FindLevel(int levelIndex) const {
    for (const Level& level : allLevels)
        if (level.index == levelIndex)
            return &level;
    return nullptr;
}

Level* PointsPositions::FindLevel(int levelIndex) {
    for (Level& level : allLevels)
        if (level.index == levelIndex)
            return &level;
    return nullptr;
}

engine::Vec3 PointsPositions::ReturnNecessaryPosition(int levelID, int positionNumber,
                                                      pose_v1::BodyPart bodyPartArg) {
    // Cleared first so that a lookup that finds no silhouette cannot go on with the one left by an
    // earlier call.
    _temporarySilhouette = nullptr;
    // The number is compared with Level::index: levelID 2 finds the level whose index is 2, even
    // if it stands first in the list.
    Level* level = FindLevel(levelID);
    if (!level)
        return engine::Vec3(0);
    for (Silhouette& silhouette : level->silhouettes) {
        if (silhouette.positionNumber == positionNumber) {
            _temporarySilhouette = &silhouette;
            break;
        }
    }
    if (!_temporarySilhouette)
        return engine::Vec3(0);
    for (const Position& position : _temporarySilhouette->positions)
        if (position.bodyPart == bodyPartArg)
            return position.pointPosition;
    // Only a missing limb is logged; a missing level or silhouette returns zero silently.
    engine::Log::Error("Pose data of level {} silhouette {} has no target for {}", levelID, positionNumber,
                       pose_v1::BodyPartName(bodyPartArg));
    return engine::Vec3(0);
}

void PointsPositions::CreateLevelPreset(int levelIndex, int positionNumber,
                                        const std::vector<Position>& positions) {
    _temporaryLevel = FindLevel(levelIndex);
    if (!_temporaryLevel) {
        allLevels.push_back(Level{levelIndex, {}});
        // The pointer is taken after push_back because growing the vector can move its elements,
        // which also invalidates Level pointers obtained earlier from FindLevel.
        _temporaryLevel = &allLevels.back();
    }
    Silhouette* silhouette = nullptr;
    for (Silhouette& s : _temporaryLevel->silhouettes)
        if (s.positionNumber == positionNumber) {
            silhouette = &s;
            break;
        }
    // An existing silhouette is reused, so recording the same number twice overwrites its
    // positions and adds no duplicate.
    if (!silhouette) {
        _temporaryLevel->silhouettes.push_back(Silhouette{positionNumber, {}});
        silhouette = &_temporaryLevel->silhouettes.back();
    }
    // A copy: the caller's list may change or go after this.
    silhouette->positions = std::vector<Position>(positions.begin(), positions.end());
    _temporarySilhouette = silhouette;
}

}  // namespace rope_v2
