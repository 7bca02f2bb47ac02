/*
 * Hands one fixed depenetration speed to the first RigidBodiesUtils the scene search returns,
 * after the start-up steps; a scene without one is left unchanged and nothing is logged.
 */
#include "rope_v2/CharacterRigidBodyComponent.h"

#include "framework/utils/EntityUtils.h"
#include "rope_v2/RigidBodiesUtils.h"

namespace rope_v2 {

LIMBER_REFLECT_CLASS(CharacterRigidBodyComponent, framework::InjectedMono);

void CharacterRigidBodyComponent::Reflect(engine::reflect::Registrar<CharacterRigidBodyComponent>&) {}

void CharacterRigidBodyComponent::OnSyncAfterStart() {
    const std::vector<RigidBodiesUtils*> utils = framework::EntityUtils::Find<RigidBodiesUtils>();
    if (!utils.empty())
        utils.front()->ChangeDepenetrationVelocity(DepenetrationVelocity);
}

}  // namespace rope_v2
