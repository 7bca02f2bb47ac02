/*
 * Collects particle systems at start-up and replays that fixed list on each request, so effects
 * added afterwards are not played.
 */
#include "pose_v1/ParticlesHandler.h"

#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/render/ParticleSystem.h"

namespace pose_v1 {

LIMBER_REFLECT_CLASS(ParticlesHandler, framework::InjectedMono);

void ParticlesHandler::Reflect(engine::reflect::Registrar<ParticlesHandler>& r) {
    r.Method("PlayParticles", &ParticlesHandler::PlayParticles);
}

void ParticlesHandler::OnSyncStart() {
    for (engine::ParticleSystem* particles : GetComponentsInChildren<engine::ParticleSystem>())
        _allParticlesInScene.emplace_back(particles);
}

void ParticlesHandler::PlayParticles() {
    // Also reached when called before OnSyncStart has filled the list.
    if (_allParticlesInScene.empty()) {
        engine::Log::Error("There is no particles for level finish");
        return;
    }
    // An empty ref is skipped without stopping the others, though ParticleCount() still counts it.
    for (const engine::Ref<engine::ParticleSystem>& particles : _allParticlesInScene)
        if (particles)
            particles->Play();
}

}  // namespace pose_v1
