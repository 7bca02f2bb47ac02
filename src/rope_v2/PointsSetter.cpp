/*
 * Finds the circle of a body part and moves it to the target as a local position. When no circle
 * matches, nothing moves and an error names the limb.
 */
#include "rope_v2/PointsSetter.h"

#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

namespace rope_v2 {

LIMBER_REFLECT_CLASS(PointsSetter, framework::InjectedMono);

void PointsSetter::Reflect(engine::reflect::Registrar<PointsSetter>& r) {
    r.Field("allCircles", &PointsSetter::allCircles);
}

void PointsSetter::SetCircle(pose_v1::BodyPart bodyPart, engine::Vec3 position) {
    engine::Log::Info("Start finding points");
    Point* circle = nullptr;
    for (const engine::Ref<Point>& point : allCircles)
        if (point && point->bodyPart == bodyPart) {
            circle = point.Get();
            break;
        }
    if (circle) {
        circle->GetEntity()->GetTransform().SetLocalPosition(position);
    } else {
        engine::Log::Error("PointsSetter on '{}' has no circle for {}: its target shows nowhere",
                           GetEntity()->Name(), pose_v1::BodyPartName(bodyPart));
    }
    engine::Log::Info("Founded points");
}

}  // namespace rope_v2
