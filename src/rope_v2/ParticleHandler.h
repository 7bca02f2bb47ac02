#pragma once
// The celebration particles of a won level: every particle effect at or
// below this entity plays `playingDelay` seconds after the finish.
#include <vector>

#include "engine/render/ParticleSystem.h"
#include "framework/di/InjectedMono.h"
#include "framework/time/WaitSystem.h"

namespace rope_v2 {

class ParticleHandler : public framework::InjectedMono {
  public:
    float playingDelay = 1.f;

    void PlayParticle();

    static void Reflect(engine::reflect::Registrar<ParticleHandler>& r);

  protected:
    void OnSyncStart() override;

  private:
    void PlayAll();

    engine::Ref<framework::WaitSystem> _waitSystem;
    std::vector<engine::Ref<engine::ParticleSystem>> _allParticles;
};

}  // namespace rope_v2
