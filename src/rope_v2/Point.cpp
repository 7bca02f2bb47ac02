/*
 * Initialize binds the entity's sprite renderer and hides the sprite; each later Paint writes a
 * colour with the stored visibility as alpha. Until Initialize has bound a renderer, Paint does
 * nothing.
 */
#include "rope_v2/Point.h"

#include "engine/core/Entity.h"
#include "engine/core/Log.h"

namespace rope_v2 {

LIMBER_REFLECT_CLASS(Point, engine::Behaviour);

void Point::Reflect(engine::reflect::Registrar<Point>& r) {
    r.Field("bodyPart", &Point::bodyPart);
    r.Field("placed", &Point::placed);
}

void Point::Initialize() {
    _renderer = GetComponent<engine::SpriteRenderer>();
    if (!_renderer) {
        engine::Log::Warning("Point on '{}' has no SpriteRenderer: the circle cannot show",
                             GetEntity()->Name());
        return;
    }
    // _alphaValue is left alone, so the first Paint shows the circle unless it was made
    // transparent in between.
    _renderer->color.a = 0.f;
}

void Point::Paint(engine::Color color) {
    if (!_renderer)
        return;
    _renderer->color = engine::Color(color.r, color.g, color.b, static_cast<float>(_alphaValue));
}

}  // namespace rope_v2
