#pragma once
// Draws a frame: every enabled camera in depth order into its target (its
// render texture, else the screen image), then the screen-space user
// interface over the screen image. The window shows the screen image; a
// headless run reads it back for screenshots. Same path with or without a
// display.
//
// Per camera: the clear (background gradient, colour, depth), opaque
// geometry front to back (the gradient is drawn after it, where nothing
// covers the far plane, and not at all behind a box filling the view), then
// translucent geometry back to front, by render queue and sorting order
// first. Translucent meshes of one entity hierarchy (a figure) draw as a
// group: their depth first, then their colour over that depth, so the
// figure blends once and never shows its own overlapping parts. Blob
// shadows of capsules and spheres darken lit receivers of other
// hierarchies. After a camera has drawn, its after-render
// hooks run with its target active, then the canvases that draw for it.
//
// Main thread; needs a current GL context to draw, does nothing without one.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Camera;
class Renderer;
class RenderTexture;

namespace gl {
class ShaderProgram;
}

struct RenderStats {
    int cameras = 0;
    int drawCalls = 0;
    int uiDrawCalls = 0;
    int translucentGroups = 0;
    int shadowCasters = 0;
};

class RenderPipeline {
  public:
    RenderPipeline();
    ~RenderPipeline();
    RenderPipeline(const RenderPipeline&) = delete;
    RenderPipeline& operator=(const RenderPipeline&) = delete;

    // Renders the frame into the screen image, sized to the Screen, and
    // serves a pending screenshot request.
    void RenderFrame();
    RenderTexture& ScreenImage() { return *screen_; }
    // Frames whose screen image is `width` x `height` pixels and single-
    // sampled are drawn straight into the window's framebuffer (see
    // RenderTexture::SetInWindow); 0 x 0, the default: none. For a window
    // with the alpha and depth the image needs, at its drawable size.
    void SetWindowSize(int width, int height);
    const RenderStats& LastStats() const { return stats_; }

    // Draws the canvases of `camera` (null: the screen overlay) into the
    // bound target of `width` x `height` pixels; returns the draw calls made.
    // The user interface module installs it.
    using CanvasPass = std::function<int(Camera* camera, int width, int height)>;
    static void SetCanvasPass(CanvasPass pass);

  private:
    struct Impl;
    void RenderCamera(Camera& camera);

    std::unique_ptr<RenderTexture> screen_;
    std::unique_ptr<Impl> impl_;
    RenderStats stats_;
    int windowWidth_ = 0, windowHeight_ = 0;
};

}  // namespace engine
