#pragma once
// Every target circle of a level and the rules of which ones show. Two of
// the four are hidden in every pose: one arm circle and one foot circle
// drawn once per level from the engine's seeded generator (so the same seed
// hides the same two), or always the left arm's and the left foot's when
// `randomize` is off. A hint shows them again for the limbs not yet placed.
//
// Valid from Initialize (the level's start-up) until the scene ends. Lookups
// by body part take the first circle of that part in list order.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/reflect/Reflect.h"
#include "pose_v1/BodyPart.h"
#include "rope_v2/Point.h"

namespace rope_v2 {

class Circles : public engine::Behaviour {
  public:
    bool randomize = true;
    // Every circle of the scene, in scene search order, from Initialize on.
    std::vector<engine::Ref<Point>> ListWithCircles;

    // Gathers and initialises the circles; with `randomize`, draws the
    // hidden pair.
    void Initialize();
    // All visible again (placed cleared), then the hidden pair invisible.
    void MakeAllCirclesVisible();
    // Every circle not placed becomes visible; placed ones stay invisible.
    void ReturnVisibility();
    void PaintNecessaryCircle(pose_v1::BodyPart part, engine::Color color);
    void MakeTransparentNecessaryCircle(pose_v1::BodyPart part);
    void MakeTransparentAtFinish();

    // The pair drawn to be hidden (empty unless `randomize`).
    const std::vector<engine::Ref<Point>>& RandomPoints() const { return _randomPoints; }

    static void Reflect(engine::reflect::Registrar<Circles>& r);

  private:
    Point* ReturnNecessaryCircle(pose_v1::BodyPart part);
    void DrawOneOf(pose_v1::BodyPart a, pose_v1::BodyPart b);

    std::vector<engine::Ref<Point>> _randomPoints;
    unsigned _reportedMissing = 0;  // body parts already warned about, one bit each
};

}  // namespace rope_v2
