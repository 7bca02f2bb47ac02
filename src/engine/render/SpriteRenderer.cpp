/*
 * Places a sprite's flat quad in the world. QuadMatrix takes size and pivot from the sprite, or
 * uses a centred one-unit square when there is none. WorldBounds sends the unit quad through the
 * same matrix, so the bounds follow size, pivot and flips.
 */
#include "engine/render/SpriteRenderer.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Transform.h"
#include "engine/render/Sprite.h"

namespace engine {

LIMBER_REFLECT_CLASS(SpriteRenderer, engine::Renderer);

void SpriteRenderer::Reflect(reflect::Registrar<SpriteRenderer>& r) {
    r.Field("sprite", &SpriteRenderer::sprite_);
    r.Field("color", &SpriteRenderer::color);
    r.Field("flipX", &SpriteRenderer::flipX);
    r.Field("flipY", &SpriteRenderer::flipY);
}

SpriteRenderer::SpriteRenderer() {
    castShadows = false;
}

const Material& SpriteRenderer::DefaultMaterial() const {
    return engine::DefaultMaterial("Sprite");
}

Sprite* SpriteRenderer::GetSprite() const {
    return sprite_.Get();
}

void SpriteRenderer::SetSprite(Sprite* sprite) {
    sprite_ = Ref<Sprite>(sprite);
}

Mat4 SpriteRenderer::QuadMatrix() const {
    const Sprite* s = sprite_.Get();
    const Vec2 size = s ? s->WorldSize() : Vec2(1, 1);
    const Vec2 pivot = s ? s->Pivot() : Vec2(0.5f, 0.5f);
    // The unit quad spans -0.5..0.5; move it so the pivot sits on the origin.
    const Vec3 offset{(0.5f - pivot.x) * size.x, (0.5f - pivot.y) * size.y, 0};
    const Vec3 flip{flipX ? -1.f : 1.f, flipY ? -1.f : 1.f, 1.f};
    // Applied right to left: scale and flip about the quad's centre, pivot shift, then the
    // transform. Flipping before the shift keeps a mirrored sprite in the same rectangle. Size 2x1
    // with pivot (0, 0) shifts by (1, 0.5).
    return GetTransform().LocalToWorldMatrix() * glm::translate(Mat4(1.f), offset) *
           glm::scale(Mat4(1.f), Vec3(size, 1.f) * flip);
}

Bounds SpriteRenderer::WorldBounds() const {
    Bounds local;
    local.extents = {0.5f, 0.5f, 0.f};
    return Bounds::Transformed(local, QuadMatrix());
}

}  // namespace engine
