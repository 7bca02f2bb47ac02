#pragma once
// The attempts of a whole first-version level, fired by the pose checker
// right after it fires ChangeState with Finish; the score view turns them
// into the reward before the deferred finish signal reads it.
#include <cstdint>

#include "framework/signals/ISignal.h"

namespace pose_v1 {

struct ChangeScoreAtFinish : framework::ISignal {
    int32_t Attempts = 0;
};

}  // namespace pose_v1
