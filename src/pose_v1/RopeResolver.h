#pragma once
// Slides one transform 0.2 units along negative z over one second at
// start-up (default ease), from wherever it stands then.
#include "engine/core/Transform.h"
#include "framework/di/InjectedMono.h"

namespace pose_v1 {

class RopeResolver : public framework::InjectedMono {
  public:
    static constexpr float Distance = 0.2f;
    static constexpr float Duration = 1.f;

    static void Reflect(engine::reflect::Registrar<RopeResolver>& r);

  protected:
    void OnSyncStart() override;

  private:
    engine::Ref<engine::Transform> necessaryElement;
};

}  // namespace pose_v1
