/*
 * Creates, binds and frees the GL framebuffers behind an image that is drawn into and then read or
 * sampled. Size and sample changes are only recorded; binding goes through EnsureStorage, which
 * rebuilds the GL objects when the recorded values differ from the stored ones. Drawing marks the
 * resolved copy stale, and the next read blits the multisampled colour into the texture. A window
 * image skips all of that and uses framebuffer 0. Temporaries are owned by a static pool, while
 * the active and screen pointers are borrowed.
 */
#include "engine/render/RenderTexture.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <memory>

#include "engine/core/Log.h"

namespace engine {
namespace {

// Borrowed pointers: the destructor clears whichever still names the dying texture, so neither is
// left dangling.
RenderTexture* gActive = nullptr;
RenderTexture* gScreen = nullptr;

std::vector<std::unique_ptr<RenderTexture>>& Temporaries() {
    static std::vector<std::unique_ptr<RenderTexture>> pool;
    return pool;
}

int ClampSamples(int samples) {
    // Rounds down to a power of two: 3 gives 2, 6 gives 4, 16 gives 8, and zero or a negative
    // count gives 1.
    return samples >= 8 ? 8 : samples >= 4 ? 4 : samples >= 2 ? 2 : 1;
}

void DeleteTexture(gl::Handle& h) {
    // The GL name is deleted only while the handle is live, but it is forgotten either way; the
    // two helpers below keep the same rule.
    if (h.Live())
        glDeleteTextures(1, &h.id);
    h.Forget();
}
void DeleteRenderbuffer(gl::Handle& h) {
    if (h.Live())
        glDeleteRenderbuffers(1, &h.id);
    h.Forget();
}
void DeleteFramebuffer(gl::Handle& h) {
    if (h.Live())
        glDeleteFramebuffers(1, &h.id);
    h.Forget();
}

}  // namespace

RenderTexture::RenderTexture(int width, int height, int depthBits, int samples)
    : width_(std::max(1, width)),
      height_(std::max(1, height)),
      depthBits_(depthBits),
      samples_(ClampSamples(samples)) {}

RenderTexture::~RenderTexture() {
    if (gActive == this)
        gActive = nullptr;
    if (gScreen == this)
        gScreen = nullptr;
    ReleaseGpu();
}

// Leaves the GL objects alone. EnsureStorage compares sizes at the next bind, so going from
// 640x360 to 1280x720 and back with no bind between rebuilds nothing.
void RenderTexture::SetSize(int width, int height) {
    width_ = std::max(1, width);
    height_ = std::max(1, height);
}

// More than one sample also makes InWindow false, so the image gets storage of its own even with
// the window flag on.
void RenderTexture::SetSamples(int samples) {
    samples_ = ClampSamples(samples);
}

RenderTexture* RenderTexture::GetTemporary(int width, int height, int depthBits, int samples) {
    auto& pool = Temporaries();
    // The pool owns the texture through a unique_ptr, so the returned pointer stays good when the
    // vector grows.
    pool.push_back(std::make_unique<RenderTexture>(width, height, depthBits, samples));
    pool.back()->SetName("TempBuffer");
    return pool.back().get();
}

void RenderTexture::ReleaseTemporary(RenderTexture* texture) {
    auto& pool = Temporaries();
    auto it = std::find_if(pool.begin(), pool.end(), [&](const auto& p) { return p.get() == texture; });
    if (it == pool.end()) {
        if (texture)
            Log::Warning("RenderTexture.ReleaseTemporary: \"{}\" is not a temporary render texture",
                         texture->Name());
        return;
    }
    pool.erase(it);
}

int RenderTexture::TemporaryCount() {
    return static_cast<int>(Temporaries().size());
}

RenderTexture* RenderTexture::Active() {
    return gActive;
}
void RenderTexture::SetActive(RenderTexture* texture) {
    gActive = texture;
}
RenderTexture* RenderTexture::ScreenImage() {
    return gScreen;
}
void RenderTexture::SetScreenImage(RenderTexture* texture) {
    gScreen = texture;
}

void RenderTexture::ReleaseGpu() {
    DeleteFramebuffer(framebuffer_);
    DeleteFramebuffer(resolveFramebuffer_);
    DeleteTexture(colorTexture_);
    DeleteRenderbuffer(colorBuffer_);
    DeleteRenderbuffer(depthBuffer_);
    // Zero never equals a wanted size, which is at least 1, so the next EnsureStorage rebuilds.
    storageWidth_ = storageHeight_ = storageSamples_ = 0;
}

bool RenderTexture::EnsureStorage() {
    if (!gl::Device::Available())
        return false;
    if (framebuffer_.Live() && storageWidth_ == width_ && storageHeight_ == height_ &&
        storageSamples_ == samples_)
        return true;
    ReleaseGpu();
    GLuint id = 0;

    glGenTextures(1, &id);
    colorTexture_.Set(id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The texture has a single level, and GL's default minifying filter expects mipmaps; without
    // this setting it could not be sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    glGenFramebuffers(1, &id);
    framebuffer_.Set(id);
    glBindFramebuffer(GL_FRAMEBUFFER, id);
    if (samples_ > 1) {
        glGenRenderbuffers(1, &id);
        colorBuffer_.Set(id);
        glBindRenderbuffer(GL_RENDERBUFFER, id);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_RGBA8, width_, height_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, id);
    } else {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTexture_.id, 0);
    }
    glGenRenderbuffers(1, &id);
    depthBuffer_.Set(id);
    glBindRenderbuffer(GL_RENDERBUFFER, id);
    // The depth buffer needs the same sample count as the colour, or the framebuffer is
    // incomplete.
    if (samples_ > 1)
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_DEPTH24_STENCIL8, width_, height_);
    else
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width_, height_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, id);
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;

    if (complete && samples_ > 1) {
        glGenFramebuffers(1, &id);
        resolveFramebuffer_.Set(id);
        glBindFramebuffer(GL_FRAMEBUFFER, id);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTexture_.id, 0);
        complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    // Leaves framebuffer 0 bound, so callers have to bind the one they want after this returns.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        Log::Error("Render texture \"{}\" ({}x{}, {} samples) cannot be created on this GPU", Name(), width_,
                   height_, samples_);
        ReleaseGpu();
        return false;
    }
    // Recorded only on success; after a failure these stay 0 and the next bind tries again.
    storageWidth_ = width_;
    storageHeight_ = height_;
    storageSamples_ = samples_;
    resolveStale_ = true;
    return true;
}

bool RenderTexture::BindForDrawing() {
    if (InWindow() && gl::Device::Available()) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, width_, height_);
        return true;
    }
    if (!EnsureStorage())
        return false;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.id);
    glViewport(0, 0, width_, height_);
    resolveStale_ = true;
    return true;
}

bool RenderTexture::BindForReading() {
    if (InWindow() && gl::Device::Available()) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
        return true;
    }
    if (!EnsureStorage())
        return false;
    if (samples_ > 1) {
        if (resolveStale_) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_.id);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFramebuffer_.id);
            // A multisample resolve needs source and target rectangles of the same size. Only
            // colour is copied; the resolve framebuffer has no depth.
            glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            // Later draws go to the multisampled image again.
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer_.id);
            resolveStale_ = false;
        }
        glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFramebuffer_.id);
    } else {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_.id);
    }
    return true;
}

bool RenderTexture::BindColorTexture(int unit) {
    // BindForReading is called for its resolve; it also leaves the read framebuffer changed.
    if (InWindow() || !BindForReading())
        return false;
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    glBindTexture(GL_TEXTURE_2D, colorTexture_.id);
    return true;
}

}  // namespace engine
