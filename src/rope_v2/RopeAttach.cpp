/*
 * Switches a limb's end between simulated and pinned, and reports its local position as a pose
 * record. MoveTo and UnFreezeRigidBody are opposites that keep inPlace in step with the body's
 * constraints.
 */
#include "rope_v2/RopeAttach.h"

#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"

namespace rope_v2 {

LIMBER_REFLECT_CLASS(RopeAttach, framework::InjectedMono);

void RopeAttach::Reflect(engine::reflect::Registrar<RopeAttach>& r) {
    r.Field("currentBodyPart", &RopeAttach::currentBodyPart);
    r.Field("inPlace", &RopeAttach::inPlace);
    r.Field("idealPosition", &RopeAttach::idealPosition);
    r.Get("_rigidBody", &RopeAttach::_rigidBody);
}

engine::Vec3 RopeAttach::CurrentPosition() const {
    return GetTransform().LocalPosition();
}

void RopeAttach::UnFreezeRigidBody() {
    if (engine::Rigidbody* body = _rigidBody.Get()) {
        body->SetConstraints(engine::RigidbodyConstraints::None);
        body->SetIsKinematic(false);
    }
    // Cleared even when there is no body, so the flag never depends on one.
    inPlace = false;
}

void RopeAttach::MoveTo(const engine::Vec3& position, float time) {
    engine::tween::Tweens::Current().MoveLocal(&GetTransform(), position, time);
    // Set as the tween starts, not when it arrives, so the limb already counts as placed on the
    // way.
    inPlace = true;
    if (engine::Rigidbody* body = _rigidBody.Get())
        body->SetConstraints(engine::RigidbodyConstraints::FreezeAll);
}

Position RopeAttach::CreateIdealPosition() const {
    return Position(currentBodyPart, CurrentPosition());
}

}  // namespace rope_v2
