#pragma once
// Lets a rope pay out when it is pulled hard and reel in when it hangs
// slack, from the level's first tap on. Works on the Rope and RopeCursor of
// its own entity; the cursor is where rope is added or taken away.
//
// Strain is the rope's current length over its rest length. Each frame,
// after the first tap:
//   - strain above elongationStrain, and the rope longer than 0.03: the rest
//     length grows by frame time x elongationSpeed x strain clamped to
//     0.5..2 (at the defaults the threshold 3 lies above the clamp, so the
//     factor is always 2);
//   - otherwise, strain below shorteningStrain and the rest length above
//     minRopeLength: it shrinks by frame time x shorteningSpeed (the last
//     step may take it below the minimum, as the test comes first).
// Both thresholds are strict. A rope of no rest length counts as infinitely
// strained while it has any length, and as unstrained when it has none.
// Each OnStartLevel starts another length routine beside the first.
#include "engine/rope/Rope.h"
#include "engine/rope/RopeCursor.h"
#include "engine/routine/Routine.h"
#include "framework/di/InjectedMono.h"

namespace pose_v1 {

class RopeAttachmentMover : public framework::InjectedMono {
  public:
    // Below this current length a rope never pays out, however strained.
    static constexpr float MinimumPayOutLength = 0.03f;

    engine::Ref<engine::Rope> rope;

    static void Reflect(engine::reflect::Registrar<RopeAttachmentMover>& r);

  protected:
    void OnSyncStart() override;

  private:
    float RopeStrain() const;
    engine::Routine LenRopeCor();

    engine::Ref<engine::RopeCursor> _cursor;
    // Length units per second, at least 0.
    float elongationSpeed = 30.f;
    float elongationStrain = 3.f;
    // Length units per second, at least 0.
    float shorteningSpeed = 40.f;
    // Kept between 0.98 and 1.3 by the editor.
    float shorteningStrain = 1.05f;
    float minRopeLength = 0.1f;
};

}  // namespace pose_v1
