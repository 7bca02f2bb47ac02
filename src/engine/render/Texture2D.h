#pragma once
// An RGBA image with 8 bits per channel, kept on the CPU and uploaded to
// the GPU when drawn. Pixel (0, 0) is the bottom-left corner and rows run
// upwards, the same orientation as screen pixels and rendered images.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Result.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/Rect.h"

namespace engine {

enum class FilterMode { Point, Bilinear };
enum class WrapMode { Clamp, Repeat };

class Texture2D : public Object {
  public:
    // A texture of `width` x `height` pixels (each at least 1), transparent black.
    Texture2D(int width, int height);
    ~Texture2D() override;

    int Width() const { return width_; }
    int Height() const { return height_; }
    // width * height * 4 bytes, RGBA, bottom row first.
    const std::vector<uint8_t>& Pixels() const { return pixels_; }
    std::vector<uint8_t>& MutablePixels() {
        dirty_ = true;
        return pixels_;
    }

    // Out-of-range coordinates clamp to the edge.
    Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, const Color& c);
    // Changes the size; the content becomes transparent black.
    void Reinitialize(int width, int height);

    // Copies the rectangle `source` of the active render target (the active
    // render texture, else the screen image) into this texture at
    // (destX, destY). Parts outside the target or this texture are skipped
    // with a warning. Without a GL context nothing is read (warning). A
    // screen image drawn in the window (RenderTexture::InWindow) holds its
    // frame until the window shows it: read it while the frame renders (an
    // after-render hook, a screenshot request), not after.
    void ReadPixels(const Rect& source, int destX, int destY);
    // Pixel changes reach the GPU copy at the next draw after Apply; kept
    // for callers that follow the usual write-then-apply habit.
    void Apply() { dirty_ = true; }

    // PNG bytes of the image (top row first, as the format wants).
    std::vector<uint8_t> EncodeToPNG() const;
    // Replaces size and content with a decoded PNG or JPEG. Fails and leaves
    // the texture unchanged when the bytes are not a readable image.
    Status LoadImage(const std::vector<uint8_t>& bytes);
    // Reads an image file; the failure names the file.
    static Result<std::unique_ptr<Texture2D>> LoadFile(const std::filesystem::path& path);

    FilterMode filterMode = FilterMode::Bilinear;
    WrapMode wrapMode = WrapMode::Clamp;

    // Binds the GPU copy to texture unit `unit`, uploading it first when the
    // pixels changed. False without a GL context.
    bool Bind(int unit) const;

  private:
    int width_;
    int height_;
    std::vector<uint8_t> pixels_;
    mutable gl::Handle texture_;
    mutable bool dirty_ = true;
    mutable FilterMode uploadedFilter_ = FilterMode::Bilinear;
    mutable WrapMode uploadedWrap_ = WrapMode::Clamp;
};

}  // namespace engine
