#pragma once
// One attempt of the player in a second-version level: a release that
// snapped a limb (correct) or snapped nothing (wrong). The hints count the
// wrong ones in a row.
#include "framework/signals/ISignal.h"

namespace rope_v2 {

struct RopeHints : framework::ISignal {
    bool CorrectAttempt = false;
};

}  // namespace rope_v2
