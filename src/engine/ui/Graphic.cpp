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
    return {color.r * tint_.r, color.g * tint_.g, color.b * tint_.b, color.a * tint_.a};
}

RectTransform* Graphic::GetRectTransform() const {
    return GetComponent<RectTransform>();
}

}  // namespace engine
