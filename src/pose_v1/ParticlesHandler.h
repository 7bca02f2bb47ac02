#pragma once
// The finish particles of a level: every particle effect on its own entity
// and on the active entities below it, gathered once at start-up and played
// together when the level finishes.
#include <vector>

#include "framework/di/InjectedMono.h"

namespace engine {
class ParticleSystem;
}

namespace pose_v1 {

class ParticlesHandler : public framework::InjectedMono {
  public:
    // Plays every gathered effect in order; logs an error when there are none.
    void PlayParticles();

    size_t ParticleCount() const { return _allParticlesInScene.size(); }

    static void Reflect(engine::reflect::Registrar<ParticlesHandler>& r);

  protected:
    void OnSyncStart() override;

  private:
    std::vector<engine::Ref<engine::ParticleSystem>> _allParticlesInScene;
};

}  // namespace pose_v1
