/*
 * Collects the limb markers of the scene, then instantiates the template once per live marker and
 * copies the marker's body part onto the ParticleAttach of the new copy. Without a template it
 * stops after collecting the markers.
 */
#include "rope_v2/ParticlesGenerator.h"

#include "engine/content/ContentLibrary.h"
#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "framework/utils/EntityUtils.h"
#include "rope_v2/ParticleAttach.h"

namespace rope_v2 {

LIMBER_REFLECT_CLASS(ParticlesGenerator, framework::InjectedMono);

void ParticlesGenerator::Reflect(engine::reflect::Registrar<ParticlesGenerator>& r) {
    r.Field("particleTemplate", &ParticlesGenerator::particleTemplate);
}

void ParticlesGenerator::OnSyncAfterStart() {
    for (pose_v1::AlwaysOnDisplay* marker : framework::EntityUtils::Find<pose_v1::AlwaysOnDisplay>())
        _allAlwaysOnDisplays.emplace_back(marker);
    if (!particleTemplate) {
        engine::Log::Warning(
            "ParticlesGenerator on '{}' has no particleTemplate: limbs snap without an effect",
            GetEntity()->Name());
        return;
    }
    for (const engine::Ref<pose_v1::AlwaysOnDisplay>& marker : _allAlwaysOnDisplays) {
        if (!marker)
            continue;
        engine::Entity* effect = engine::content::ContentLibrary::Current().Instantiate(
            particleTemplate.Get(), marker->GetTransform().Parent());
        ParticleAttach* attach = effect ? effect->GetComponent<ParticleAttach>() : nullptr;
        // A failed instantiation and a copy without ParticleAttach on its root entity both end
        // here. Each copy comes from the same template, so the loop stops at the first failure and
        // the error is logged once, not per limb.
        if (!attach) {
            engine::Log::Error("ParticlesGenerator on '{}': the particle template makes no ParticleAttach",
                               GetEntity()->Name());
            return;
        }
        attach->bodyPart = marker->bodyPart;
    }
}

}  // namespace rope_v2
