#pragma once
// One target circle: a camera-facing sprite standing where its limb must go
// in the current pose. Visibility is a flag that only takes effect at the
// next Paint, so the detection's every-frame paint is the one place the
// sprite changes; a circle made invisible stays invisible whatever colour
// it is painted.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/SpriteRenderer.h"
#include "pose_v1/BodyPart.h"

namespace rope_v2 {

class Point : public engine::Behaviour {
  public:
    pose_v1::BodyPart bodyPart = pose_v1::BodyPart::LeftArm;
    // The limb has snapped onto this circle in the current pose; a hint
    // does not reveal a placed circle again.
    bool placed = false;

    // Takes the sprite of this entity and hides it (alpha 0) until the first
    // paint; the sprite's red, green and blue stay.
    void Initialize();
    // The sprite takes the colour's red, green and blue and this circle's
    // visibility as alpha; the colour's own alpha is ignored.
    void Paint(engine::Color color);
    void TransparentBeforeStart() { _alphaValue = 0; }
    void SimpleTransparent() { _alphaValue = 0; }
    void ReturnPreviousColor() {
        placed = false;
        _alphaValue = 1;
    }
    // 1 visible, 0 invisible (at the next paint).
    int GetAlpha() const { return _alphaValue; }

    static void Reflect(engine::reflect::Registrar<Point>& r);

  private:
    int _alphaValue = 1;
    engine::Ref<engine::SpriteRenderer> _renderer;
};

}  // namespace rope_v2
