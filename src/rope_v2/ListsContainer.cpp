/*
 * Collects the scene's rope attaches and its rigid bodies, leaving out bodies tagged "Attach".
 * Initialize only appends, so it should run once: a second call would add the same entries again.
 */
#include "rope_v2/ListsContainer.h"

#include "engine/core/Entity.h"
#include "framework/utils/EntityUtils.h"
#include "rope_v2/RopeAttach.h"

namespace rope_v2 {

LIMBER_REFLECT_CLASS(ListsContainer, framework::InjectedMono);

void ListsContainer::Reflect(engine::reflect::Registrar<ListsContainer>&) {}

void ListsContainer::Initialize() {
    for (RopeAttach* attach : framework::EntityUtils::Find<RopeAttach>())
        RopeAttaches.emplace_back(attach);
    for (engine::Rigidbody* body : framework::EntityUtils::Find<engine::Rigidbody>())
        if (body->GetEntity()->Tag() != "Attach")
            AllRigidbodies.emplace_back(body);
}

}  // namespace rope_v2
