#pragma once
// Drags its entity along a path on a script: through `points` (in the
// parent's space), one leg every `secondsPerLeg` seconds of game time,
// eased in and out at each point, back to the first when `loop` is set.
// Stands in for a player's drag of an IK goal in demos and tests; it moves
// in Update, so the IK of the same frame sees the new position.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/reflect/Reflect.h"

namespace engine::ik {

class GoalPath final : public Behaviour {
  public:
    std::vector<Vec3> points;
    float secondsPerLeg = 1.f;
    bool loop = true;

    // Where the path stands `seconds` after its start.
    Vec3 PointAt(double seconds) const;

    void Update() override;

    static void Reflect(reflect::Registrar<GoalPath>& r);

  private:
    double elapsed_ = 0.0;
};

}  // namespace engine::ik
