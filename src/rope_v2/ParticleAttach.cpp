/*
 * Plays the particle system bound to this component when a caller asks for it. With none bound it
 * only logs a warning, so a limb can still snap without its effect.
 */
#include "rope_v2/ParticleAttach.h"

#include "engine/core/Entity.h"
#include "engine/core/Log.h"

namespace rope_v2 {

LIMBER_REFLECT_CLASS(ParticleAttach, framework::InjectedMono);

void ParticleAttach::Reflect(engine::reflect::Registrar<ParticleAttach>& r) {
    r.Field("bodyPart", &ParticleAttach::bodyPart);
    r.Get("_particleSystem", &ParticleAttach::_particleSystem);
    r.Method("PlayParticleSystem", &ParticleAttach::PlayParticleSystem);
}

void ParticleAttach::PlayParticleSystem() {
    if (!_particleSystem) {
        engine::Log::Warning("ParticleAttach on '{}' has no ParticleSystem: the snap plays no effect",
                             GetEntity()->Name());
        return;
    }
    _particleSystem->Play();
}

}  // namespace rope_v2
