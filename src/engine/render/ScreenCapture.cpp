/*
 * Holds at most one screenshot request and the outcome of the last write. CaptureScreenshot stores
 * the path, TakeRequest hands it over and empties the slot, and SetLastResult records how the
 * write went. The screen image can also be copied into a texture, and a texture written as PNG.
 */
#include "engine/render/ScreenCapture.h"

#include "engine/core/AtomicFile.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture2D.h"

namespace engine {
namespace {
std::optional<std::filesystem::path>& Pending() {
    static std::optional<std::filesystem::path> pending;
    return pending;
}
}  // namespace

void ScreenCapture::CaptureScreenshot(const std::filesystem::path& path) {
    Pending() = path;
}

bool ScreenCapture::HasPendingRequest() {
    return Pending().has_value();
}

std::optional<std::filesystem::path> ScreenCapture::TakeRequest() {
    std::optional<std::filesystem::path> out = std::move(Pending());
    // Moving from an optional leaves it engaged, so without the reset the request would still look
    // pending.
    Pending().reset();
    return out;
}

namespace {
std::optional<bool>& LastWrite() {
    static std::optional<bool> result;
    return result;
}
}  // namespace

std::optional<bool> ScreenCapture::LastResult() {
    return LastWrite();
}

void ScreenCapture::SetLastResult(bool written) {
    LastWrite() = written;
}

std::unique_ptr<Texture2D> ScreenCapture::CaptureScreenshotAsTexture() {
    RenderTexture* screen = RenderTexture::ScreenImage();
    if (!screen || !gl::Device::Available())
        return nullptr;
    auto image = std::make_unique<Texture2D>(screen->Width(), screen->Height());
    RenderTexture* previous = RenderTexture::Active();
    // ReadPixels prefers the active texture; clearing it makes the read fall back to the screen
    // image, and the caller's choice is put back afterwards.
    RenderTexture::SetActive(nullptr);
    image->ReadPixels(Rect(0, 0, static_cast<float>(screen->Width()), static_cast<float>(screen->Height())),
                      0, 0);
    RenderTexture::SetActive(previous);
    return image;
}

Status ScreenCapture::WritePng(const Texture2D& image, const std::filesystem::path& path) {
    const std::vector<uint8_t> png = image.EncodeToPNG();
    if (png.empty())
        return Error{"\"" + path.string() + "\": the image could not be encoded as PNG"};
    return WriteFileAtomically(path, png);
}

}  // namespace engine
