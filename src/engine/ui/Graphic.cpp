#include "engine/ui/Graphic.h"

#include "engine/core/Entity.h"
#include "engine/ui/RectTransform.h"

namespace engine {

LIMBER_REFLECT_CLASS(Graphic, engine::Behaviour);

void Graphic::Reflect(reflect::Registrar<Graphic>& r) {
    r.Field("color", &Graphic::color);
    r.Field("raycastTarget", &Graphic::raycastTarget);
}

Color Graphic::DrawColor() const {
    Color c = color;
    if (greyedOut_) {
        // Towards its own brightness, so light parts stay light and dark
        // ones dark: the element still reads, only without its colour.
        constexpr float kKeep = 0.15f;
        const float grey = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
        c = {grey + (c.r - grey) * kKeep, grey + (c.g - grey) * kKeep, grey + (c.b - grey) * kKeep, c.a};
    }
    return {c.r * tint_.r, c.g * tint_.g, c.b * tint_.b, c.a * tint_.a};
}

RectTransform* Graphic::GetRectTransform() const {
    return GetComponent<RectTransform>();
}

}  // namespace engine
