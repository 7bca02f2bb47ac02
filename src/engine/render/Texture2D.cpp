/*
 * Keeps an image in CPU memory and mirrors it to a GL texture on demand. Pixels arrive through
 * SetPixel, LoadImage or ReadPixels, which change only the CPU copy and set `dirty_`; the next
 * Bind uploads the whole image and clears the flag. The GL object is created in Bind, so a texture
 * can be made and edited without a GL context. Rows are stored bottom first, so decoding and
 * encoding image files both flip them, while reading back from a render target does not.
 */
#include "engine/render/Texture2D.h"

#include <epoxy/gl.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/FileRead.h"
#include "engine/core/Log.h"
#include "engine/render/RenderTexture.h"

namespace engine {
namespace {

uint8_t ToByte(float v) {
    return static_cast<uint8_t>(std::lround(math::Clamp01(v) * 255.f));
}

}  // namespace

// The buffer size uses the clamped members, which works because `width_` and `height_` are
// declared, and so initialised, before `pixels_`.
Texture2D::Texture2D(int width, int height)
    : width_(std::max(1, width)),
      height_(std::max(1, height)),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0) {}

Texture2D::~Texture2D() {
    if (texture_.Live())
        glDeleteTextures(1, &texture_.id);
}

Color Texture2D::GetPixel(int x, int y) const {
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    const uint8_t* p =
        &pixels_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4];
    return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f};
}

void Texture2D::SetPixel(int x, int y, const Color& c) {
    // Unlike GetPixel, coordinates outside are dropped rather than clamped, so drawing past the
    // edge does not smear onto the border pixels.
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    uint8_t* p =
        &pixels_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4];
    p[0] = ToByte(c.r);
    p[1] = ToByte(c.g);
    p[2] = ToByte(c.b);
    p[3] = ToByte(c.a);
    dirty_ = true;
}

void Texture2D::Reinitialize(int width, int height) {
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0);
    dirty_ = true;
}

void Texture2D::ReadPixels(const Rect& source, int destX, int destY) {
    RenderTexture* target = RenderTexture::Active() ? RenderTexture::Active() : RenderTexture::ScreenImage();
    if (!target || !gl::Device::Available()) {
        Log::Warning("Texture2D.ReadPixels: nothing has been rendered to read from");
        return;
    }
    int sx = static_cast<int>(std::floor(source.x)), sy = static_cast<int>(std::floor(source.y));
    int w = static_cast<int>(std::lround(source.width)), h = static_cast<int>(std::lround(source.height));
    // Keep the part that lies inside both the target and this texture.
    int dx = destX, dy = destY;
    auto clip = [](int& src, int& dst, int& len, int srcLimit, int dstLimit) {
        // Trims one axis in place, moving source and destination together so the remaining pixels
        // keep their pairing. With src -3, dst 0 and len 10, the result is src 0, dst 3, len 7; a
        // destination limit of 8 then cuts len to 5.
        if (src < 0) {
            dst -= src;
            len += src;
            src = 0;
        }
        if (dst < 0) {
            src -= dst;
            len += dst;
            dst = 0;
        }
        // Goes to zero or below when nothing overlaps; the caller checks for that before sizing
        // the buffer.
        len = std::min({len, srcLimit - src, dstLimit - dst});
    };
    // `clip` overwrites the lengths, so keep the requested ones to tell whether anything was cut
    // off.
    const int requestedW = w, requestedH = h;
    clip(sx, dx, w, target->Width(), width_);
    clip(sy, dy, h, target->Height(), height_);
    if (w != requestedW || h != requestedH) {
        Log::Warning(
            "Texture2D.ReadPixels: the rectangle ({}, {}, {}, {}) reaches outside the {}x{} image or the "
            "{}x{} texture; only the overlap is read",
            source.x, source.y, source.width, source.height, target->Width(), target->Height(), width_,
            height_);
    }
    if (w <= 0 || h <= 0 || !target->BindForReading())
        return;
    std::vector<uint8_t> rows(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    // `rows` has no padding between rows, so the pack alignment must not add any.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(sx, sy, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    // glReadPixels also returns the bottom row first, so rows are copied without a flip, each to
    // its offset in the wider texture.
    for (int row = 0; row < h; ++row) {
        std::memcpy(
            &pixels_[(static_cast<size_t>(dy + row) * static_cast<size_t>(width_) + static_cast<size_t>(dx)) *
                     4],
            &rows[static_cast<size_t>(row) * static_cast<size_t>(w) * 4], static_cast<size_t>(w) * 4);
    }
    dirty_ = true;
}

std::vector<uint8_t> Texture2D::EncodeToPNG() const {
    // PNG stores the top row first.
    const size_t stride = static_cast<size_t>(width_) * 4;
    std::vector<uint8_t> flipped(pixels_.size());
    for (int y = 0; y < height_; ++y)
        std::memcpy(&flipped[static_cast<size_t>(height_ - 1 - y) * stride],
                    &pixels_[static_cast<size_t>(y) * stride], stride);
    std::vector<uint8_t> out;
    // The writer hands its output to the callback, which appends it to `out` through the context
    // pointer.
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            auto* bytes = static_cast<std::vector<uint8_t>*>(context);
            const auto* p = static_cast<const uint8_t*>(data);
            bytes->insert(bytes->end(), p, p + size);
        },
        &out, width_, height_, 4, flipped.data(), static_cast<int>(stride));
    return out;
}

Status Texture2D::LoadImage(const std::vector<uint8_t>& bytes) {
    int w = 0, h = 0, channels = 0;
    stbi_uc* data = bytes.empty() ? nullptr
                                  : stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w,
                                                          &h, &channels, 4);
    // Leave before any member is touched, so a failed decode keeps the old image.
    if (!data)
        return Error{bytes.empty() ? "no image data"
                                   : std::string("not a readable image (") + stbi_failure_reason() + ")"};
    width_ = w;
    height_ = h;
    pixels_.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    const size_t stride = static_cast<size_t>(w) * 4;
    // The decoder gives the top row first: with h = 3, decoded row 0 is stored as row 2.
    for (int y = 0; y < h; ++y)
        std::memcpy(&pixels_[static_cast<size_t>(h - 1 - y) * stride], data + static_cast<size_t>(y) * stride,
                    stride);
    stbi_image_free(data);
    dirty_ = true;
    return {};
}

Result<std::unique_ptr<Texture2D>> Texture2D::LoadFile(const std::filesystem::path& path) {
    const Result<std::vector<uint8_t>> bytes = ReadFileBytes(path);
    if (!bytes)
        return Error{"\"" + path.string() + "\": cannot open the image file"};
    // The 1x1 size is a placeholder that LoadImage replaces.
    auto texture = std::make_unique<Texture2D>(1, 1);
    if (const Status decoded = texture->LoadImage(*bytes); !decoded)
        return Error{"\"" + path.string() + "\": " + decoded.error()};
    texture->SetName(path.stem().string());
    return texture;
}

bool Texture2D::Bind(int unit) const {
    if (!gl::Device::Available())
        return false;
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    const bool fresh = !texture_.Live();
    if (fresh) {
        GLuint id = 0;
        glGenTextures(1, &id);
        texture_.Set(id);
    }
    glBindTexture(GL_TEXTURE_2D, texture_.id);
    // A new GL texture has no storage, so it needs the upload even when the pixels are unchanged.
    // Sending the full image also covers a change of size. Writes made after this through a
    // reference kept from MutablePixels need Apply to be seen.
    if (fresh || dirty_) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     pixels_.data());
        dirty_ = false;
    }
    // The modes are public fields that do not set `dirty_`, so compare them with what was last
    // sent. A fresh texture must get them in any case: GL's default minifying filter expects
    // mipmaps, which are not made here, and the texture would be incomplete.
    if (fresh || uploadedFilter_ != filterMode || uploadedWrap_ != wrapMode) {
        const GLint filter = filterMode == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
        const GLint wrap = wrapMode == WrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        uploadedFilter_ = filterMode;
        uploadedWrap_ = wrapMode;
    }
    return true;
}

}  // namespace engine
