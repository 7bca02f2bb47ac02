#pragma once
// A rope mover grabbed a rope particle. No fields: the attachment detector
// only needs to know that the player has started dragging.
#include "framework/signals/ISignal.h"

namespace rope_v2 {

struct Touched : framework::ISignal {};

}  // namespace rope_v2
