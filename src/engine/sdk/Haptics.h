#pragma once
// Stand-in for the haptics package: one light-impact haptic.
#include "engine/sdk/Journal.h"

namespace engine::sdk {

class Haptics {
  public:
    explicit Haptics(Journal& journal) : journal_(journal) {}
    void LightImpact() { journal_.Record("haptics", "LightImpact"); }

  private:
    Journal& journal_;
};

}  // namespace engine::sdk
