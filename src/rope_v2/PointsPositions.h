#pragma once
// The target poses of the second version: per level a list of silhouettes,
// per silhouette one target per limb (the rope attach's local position).
// Levels and silhouettes are matched by their numbers, both 0-based, never
// by their place in the lists; every lookup takes the first match.
//
// Read-only in play; the authoring command that records a pose changes the
// loaded asset in memory, and whoever authors writes it back to its file.
#include <vector>

#include "engine/content/DataAsset.h"
#include "engine/core/Math.h"
#include "engine/reflect/Reflect.h"
#include "pose_v1/BodyPart.h"
#include "rope_v2/Position.h"

namespace rope_v2 {

struct Silhouette {
    int positionNumber = 0;
    std::vector<Position> positions;

    static void Reflect(engine::reflect::Registrar<Silhouette>& r);
};

struct Level {
    // The scene's level number - 1.
    int index = 0;
    std::vector<Silhouette> silhouettes;

    static void Reflect(engine::reflect::Registrar<Level>& r);
};

class PointsPositions : public engine::content::DataAsset {
  public:
    std::vector<Level> allLevels;

    // The target of `bodyPartArg` in silhouette `positionNumber` of level
    // `levelID`; the zero vector when the level or the silhouette is absent.
    // A silhouette without that limb is a data error: it is logged and the
    // zero vector returned.
    engine::Vec3 ReturnNecessaryPosition(int levelID, int positionNumber, pose_v1::BodyPart bodyPartArg);
    // Records `positions` (copied) as silhouette `positionNumber` of level
    // `levelIndex`, creating either when absent and replacing only that
    // silhouette's positions.
    void CreateLevelPreset(int levelIndex, int positionNumber, const std::vector<Position>& positions);

    // The level with that index, or null.
    const Level* FindLevel(int levelIndex) const;
    Level* FindLevel(int levelIndex);

    static void Reflect(engine::reflect::Registrar<PointsPositions>& r);

  private:
    // Scratch of the lookups, valid until the next one; never saved.
    Level* _temporaryLevel = nullptr;
    Silhouette* _temporarySilhouette = nullptr;
};

}  // namespace rope_v2
