/*
 * Ties pooling to the entity's active state: entering a pool deactivates the whole entity, being
 * handed out reactivates it.
 */
#include "framework/pool/PoolObjectMono.h"

#include "engine/core/Entity.h"

namespace framework {

LIMBER_REFLECT_CLASS(PoolObjectMono, engine::Behaviour);

void PoolObjectMono::Reflect(engine::reflect::Registrar<PoolObjectMono>&) {}

void PoolObjectMono::OnEnterPool() {
    GetEntity()->SetActive(false);
}

void PoolObjectMono::OnExitPool() {
    GetEntity()->SetActive(true);
}

}  // namespace framework
