#pragma once
// Keeps a user-interface element, with everything drawn of it, inside its
// parent's rectangle on every screen shape: when the element's rectangle
// and its descendants' (a banner standing out above a card, a shadow) would
// reach past the parent's edges less `margin`, the element is scaled down
// about its pivot, just enough; it is never scaled up. A canvas scaled for a
// tall phone leaves a wide, low window too few canvas units in height, and
// a panel made for the phone would be cut off there.
//
// The scale is the Transform's x and y scale, set each LateUpdate, so a
// resize shows on the next frame drawn; whatever scale the content gave is
// overwritten.
#include "engine/core/Behaviour.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/Rect.h"

namespace engine {

class FitInParent final : public Behaviour {
  public:
    bool IsBuiltIn() const override { return true; }

    // Canvas units kept free between the element and each parent edge.
    float margin = 24.f;

    // The scale (at most 1) that keeps `extent` inside `parent` less the
    // margin, scaled about `pivot` (all in one layout space).
    float ScaleFor(const Rect& parent, const Rect& extent, Vec2 pivot) const;

    void LateUpdate() override;

    static void Reflect(reflect::Registrar<FitInParent>& r);
};

}  // namespace engine
