/*
 * Renderer shortcuts: one writes a sprite's alpha in place, the other forwards the visibility test
 * to the renderer.
 */
#include "utils/RendererExtensionMethods.h"

namespace utils {

void RendererExtensionMethods::SetAlpha(engine::SpriteRenderer& spriteRenderer, float alpha) {
    spriteRenderer.color.a = alpha;
}

bool RendererExtensionMethods::IsVisibleFrom(const engine::Renderer& renderer, const engine::Camera& camera) {
    return renderer.IsVisibleFrom(camera);
}

}  // namespace utils
