#pragma once
// The small effect that plays at a limb when it snaps onto its target. One
// per body part, made next to each limb at start by ParticlesGenerator.
#include "engine/render/ParticleSystem.h"
#include "framework/di/InjectedMono.h"
#include "pose_v1/BodyPart.h"

namespace rope_v2 {

class ParticleAttach : public framework::InjectedMono {
  public:
    pose_v1::BodyPart bodyPart = pose_v1::BodyPart::LeftArm;

    void PlayParticleSystem();
    engine::ParticleSystem* Effect() const { return _particleSystem.Get(); }

    static void Reflect(engine::reflect::Registrar<ParticleAttach>& r);

  private:
    engine::Ref<engine::ParticleSystem> _particleSystem;
};

}  // namespace rope_v2
