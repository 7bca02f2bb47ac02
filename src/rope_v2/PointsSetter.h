#pragma once
// Moves a target circle onto a limb's target position (a local position,
// in the space of the circles' parent). The circle keeps its rotation; the
// face-the-camera routine turns it on its next step.
#include <vector>

#include "engine/core/Math.h"
#include "framework/di/InjectedMono.h"
#include "pose_v1/BodyPart.h"
#include "rope_v2/Point.h"

namespace rope_v2 {

class PointsSetter : public framework::InjectedMono {
  public:
    // The same circles Circles finds in the scene, set in the editor.
    std::vector<engine::Ref<Point>> allCircles;

    // The first circle of `allCircles` for `bodyPart` takes `position`.
    void SetCircle(pose_v1::BodyPart bodyPart, engine::Vec3 position);

    static void Reflect(engine::reflect::Registrar<PointsSetter>& r);
};

}  // namespace rope_v2
