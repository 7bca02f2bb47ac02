#pragma once
// An image the renderer can draw into: a camera's target, a temporary
// image for a screenshot, or the screen image itself (which the window
// then shows). Colour is RGBA8; a 24-bit depth buffer is always attached
// (the depth argument is kept for callers that pass one; it does not change
// the precision). With more than one sample the image is multisampled and
// resolved into a plain copy when read.
//
// The screen image may instead be the window's own framebuffer (InWindow):
// the frame is then drawn where the window shows it, with nothing to copy
// there, and it can be read until the window shows it; it has no texture.
#include <vector>

#include "engine/core/Object.h"
#include "engine/render/GraphicsDevice.h"

namespace engine {

class RenderTexture : public Object {
  public:
    RenderTexture(int width, int height, int depthBits = 24, int samples = 1);
    ~RenderTexture() override;

    int Width() const { return width_; }
    int Height() const { return height_; }
    int DepthBits() const { return depthBits_; }
    int Samples() const { return samples_; }
    // Resizing drops the content; the GPU storage follows at the next bind.
    void SetSize(int width, int height);
    void SetSamples(int samples);

    // A render texture for short use. The caller gives it back with
    // ReleaseTemporary, which destroys it: handles (Ref) to it then read
    // as none. Textures never given back are freed at exit.
    static RenderTexture* GetTemporary(int width, int height, int depthBits = 0, int samples = 1);
    static void ReleaseTemporary(RenderTexture* texture);
    static int TemporaryCount();

    // Where ReadPixels reads from: the active render texture, else the
    // screen image. The renderer makes each camera's target active while
    // that camera draws and while its after-render hooks run.
    static RenderTexture* Active();
    static void SetActive(RenderTexture* texture);
    // The screen image; set by the renderer, null while nothing renders.
    static RenderTexture* ScreenImage();
    static void SetScreenImage(RenderTexture* texture);

    // GL side; all return false without a context or when storage fails.
    // Binds the framebuffer for drawing and sets the viewport to the whole image.
    bool BindForDrawing();
    // Binds a single-sample copy as the read framebuffer, resolving first.
    bool BindForReading();
    // Binds the resolved colour to texture unit `unit` for sampling; false
    // in the window, which has no texture.
    bool BindColorTexture(int unit);

    // Draws into the window's framebuffer (bound as framebuffer 0, the
    // size of this image, with an alpha channel and 24 depth bits) instead
    // of storage of its own while `on` and single-sampled.
    void SetInWindow(bool on) { inWindow_ = on; }
    bool InWindow() const { return inWindow_ && samples_ == 1; }

  private:
    bool EnsureStorage();
    void ReleaseGpu();

    int width_;
    int height_;
    int depthBits_;
    int samples_;
    gl::Handle framebuffer_;
    gl::Handle colorTexture_;  // single-sample colour, or the resolve target
    gl::Handle colorBuffer_;   // multisampled colour
    gl::Handle depthBuffer_;
    gl::Handle resolveFramebuffer_;
    int storageWidth_ = 0, storageHeight_ = 0, storageSamples_ = 0;
    bool resolveStale_ = true;
    bool inWindow_ = false;
};

}  // namespace engine
