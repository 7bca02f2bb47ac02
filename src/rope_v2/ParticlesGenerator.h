#pragma once
// Puts a snap effect next to every limb when the level starts: for each
// limb marker (pose_v1::AlwaysOnDisplay) of the scene, in search order, a
// copy of `particleTemplate` under the marker's parent, placed by the
// template's own local position, its ParticleAttach naming the marker's
// limb. The copies are made after every component's OnSyncStart, so the
// detection's StartDetection (0.1 s into play) finds them all.
#include <vector>

#include "engine/content/EntityTemplate.h"
#include "framework/di/InjectedMono.h"
#include "pose_v1/AlwaysOnDisplay.h"

namespace rope_v2 {

class ParticlesGenerator : public framework::InjectedMono {
  public:
    engine::Ref<engine::content::EntityTemplate> particleTemplate;

    static void Reflect(engine::reflect::Registrar<ParticlesGenerator>& r);

  protected:
    void OnSyncAfterStart() override;

  private:
    std::vector<engine::Ref<pose_v1::AlwaysOnDisplay>> _allAlwaysOnDisplays;
};

}  // namespace rope_v2
