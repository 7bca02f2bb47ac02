/*
 * Gathers the particle effects in its entity's hierarchy at sync start and, when asked, plays them
 * together once a delay has run out on the scene's first WaitSystem.
 */
#include "rope_v2/ParticleHandler.h"

#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "framework/utils/EntityUtils.h"

namespace rope_v2 {

LIMBER_REFLECT_CLASS(ParticleHandler, framework::InjectedMono);

void ParticleHandler::Reflect(engine::reflect::Registrar<ParticleHandler>& r) {
    r.Field("playingDelay", &ParticleHandler::playingDelay);
    r.Method("PlayParticle", &ParticleHandler::PlayParticle);
}

void ParticleHandler::OnSyncStart() {
    const std::vector<framework::WaitSystem*> waits = framework::EntityUtils::Find<framework::WaitSystem>();
    // The first one found is used; with none in the scene the reference stays null and
    // PlayParticle logs an error instead of waiting.
    _waitSystem = waits.empty() ? nullptr : waits.front();
    for (engine::ParticleSystem* effect : GetEntity()->GetComponentsInChildren<engine::ParticleSystem>())
        _allParticles.emplace_back(effect);
}

void ParticleHandler::PlayParticle() {
    if (!_waitSystem) {
        engine::Log::Error("ParticleHandler on '{}' found no WaitSystem: the finish particles do not play",
                           GetEntity()->Name());
        return;
    }
    _waitSystem->WaitRoutine(playingDelay, engine::Action::Bind(this, &ParticleHandler::PlayAll));
}

void ParticleHandler::PlayAll() {
    if (_allParticles.empty()) {
        engine::Log::Info("There is no particles in scene.");
        return;
    }
    // The list was filled in OnSyncStart, so an effect destroyed since then reads as empty and is
    // skipped.
    for (const engine::Ref<engine::ParticleSystem>& effect : _allParticles)
        if (effect)
            effect->Play();
}

}  // namespace rope_v2
