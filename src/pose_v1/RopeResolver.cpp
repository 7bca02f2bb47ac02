/*
 * Starts a single move tween at start-up, and does nothing when no transform is assigned.
 */
#include "pose_v1/RopeResolver.h"

#include "engine/tween/Tweens.h"

namespace pose_v1 {

LIMBER_REFLECT_CLASS(RopeResolver, framework::InjectedMono);

void RopeResolver::Reflect(engine::reflect::Registrar<RopeResolver>& r) {
    r.Field("necessaryElement", &RopeResolver::necessaryElement);
}

void RopeResolver::OnSyncStart() {
    // The target is worked out once: from z 1.0 it is 0.8.
    if (engine::Transform* element = necessaryElement.Get())
        engine::tween::Tweens::Current().Move(element, element->Position() - engine::Vec3{0, 0, Distance},
                                              Duration);
}

}  // namespace pose_v1
