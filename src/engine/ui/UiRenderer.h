#pragma once
// Draws canvases: builds their quads in drawing order (canvases by sorting
// order, elements depth first) into batches and sends them to the GPU. The
// render pipeline calls it after each camera (for the camera's canvases)
// and once over the screen for the overlays.
#include "engine/ui/UiBatch.h"

namespace engine {

class Camera;

class UiRenderer {
  public:
    // Builds the quads of the canvases drawn for `camera` (null: overlays)
    // on a target of `width` x `height` pixels, without drawing (tests).
    static void Build(Camera* camera, UiBuilder& builder);
    // Builds and draws into the bound framebuffer; returns the draw calls made.
    static int Draw(Camera* camera, int width, int height);
};

}  // namespace engine
