#pragma once
// Offer a hint: the hint view shows, and its button runs `OnShowAds` to ask
// for the rewarded advert that pays for the hint. The callback is bound to
// the handler that offered it, so a press after that handler is gone does
// nothing.
#include "engine/core/Action.h"
#include "framework/signals/ISignal.h"

namespace rope_v2 {

struct UVAttemptsViewer : framework::ISignal {
    engine::Action OnShowAds;
};

}  // namespace rope_v2
