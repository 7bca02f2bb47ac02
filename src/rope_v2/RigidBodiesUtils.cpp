/*
 * Applies physics settings to a whole list of bodies at once, taken from the _lists container. The
 * body operations pass a lambda to ForEachBody, while the attaches are released through their own
 * method, because that also clears their inPlace flag. Without a container, each of these calls
 * does nothing.
 */
#include "rope_v2/RigidBodiesUtils.h"

#include "engine/core/Log.h"
#include "engine/physics/Rigidbody.h"
#include "rope_v2/ListsContainer.h"
#include "rope_v2/RopeAttach.h"

namespace rope_v2 {

LIMBER_REFLECT_CLASS(RigidBodiesUtils, framework::InjectedMono);

void RigidBodiesUtils::Reflect(engine::reflect::Registrar<RigidBodiesUtils>& r) {
    r.Find("_lists", &RigidBodiesUtils::_lists);
}

namespace {
// Entries whose reference yields null are skipped, so one missing body does not stop the rest.
template <typename F>
void ForEachBody(ListsContainer* lists, F&& apply) {
    if (!lists)
        return;
    for (const engine::Ref<engine::Rigidbody>& ref : lists->AllRigidbodies)
        if (engine::Rigidbody* body = ref.Get())
            apply(*body);
}
}  // namespace

void RigidBodiesUtils::UnFreezeRopeAttaches() {
    if (!_lists)
        return;
    for (const engine::Ref<RopeAttach>& ref : _lists->RopeAttaches)
        if (RopeAttach* attach = ref.Get())
            attach->UnFreezeRigidBody();
}

void RigidBodiesUtils::ChangeDepenetrationVelocity(int changeRate) {
    ForEachBody(_lists.Get(), [&](engine::Rigidbody& body) {
        body.SetMaxDepenetrationVelocity(static_cast<float>(changeRate));
    });
}

void RigidBodiesUtils::FreezeAllRigidBodies() {
    ForEachBody(_lists.Get(), [](engine::Rigidbody& body) {
        body.SetIsKinematic(true);
        body.SetConstraints(engine::RigidbodyConstraints::FreezeAll);
    });
}

// Restores no earlier state: a body that was kinematic or constrained before the freeze ends up
// free too.
void RigidBodiesUtils::UnFreezeAllRigidBodies() {
    ForEachBody(_lists.Get(), [](engine::Rigidbody& body) {
        body.SetIsKinematic(false);
        body.SetConstraints(engine::RigidbodyConstraints::None);
    });
}

}  // namespace rope_v2
