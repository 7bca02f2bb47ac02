#pragma once
// The point along a rope where its length changes: paying out adds rope
// there, reeling in takes it away there, and the rest of the rope keeps its
// segments. Works on the Rope of its own entity.
#include "engine/core/Behaviour.h"
#include "engine/reflect/Reflect.h"

namespace engine {

class Rope;

class RopeCursor final : public Behaviour {
  public:
    // Where along the rope, as a fraction of its rest length from the start.
    float cursorMu = 0;

    // Sets the rope's rest length to exactly `newRestLength` (a negative
    // length counts as 0; NaN or infinity changes nothing), activating or
    // deactivating particles at the cursor so the active ones stay first.
    // The next step's current length follows. Nothing without a rope.
    void ChangeLength(float newRestLength);
    Rope* GetRope() const;

    static void Reflect(reflect::Registrar<RopeCursor>& r);
};

}  // namespace engine
