#pragma once
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"

namespace utils {

class RendererExtensionMethods {
  public:
    // Keeps the sprite colour's red, green and blue; alpha becomes `alpha`
    // as given, unclamped (unlike the material helper).
    static void SetAlpha(engine::SpriteRenderer& spriteRenderer, float alpha);
    // Whether the renderer's world box meets the camera's six frustum planes.
    static bool IsVisibleFrom(const engine::Renderer& renderer, const engine::Camera& camera);
};

}  // namespace utils
