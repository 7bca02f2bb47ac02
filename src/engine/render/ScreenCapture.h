#pragma once
// Screenshots of the whole screen image, cameras and user interface
// included. A request made during a frame is served at the end of that
// frame's rendering: the image is read back and written as a PNG file.
#include <filesystem>
#include <optional>
#include <string>

#include "engine/core/Result.h"

namespace engine {

class Texture2D;

class ScreenCapture {
  public:
    // Writes the next rendered frame to `path` (folders are created; an
    // existing file is replaced). A second request before that frame
    // replaces the first.
    static void CaptureScreenshot(const std::filesystem::path& path);
    static bool HasPendingRequest();
    // The renderer takes the request when it serves it.
    static std::optional<std::filesystem::path> TakeRequest();

    // Whether the last served request wrote its file; empty before any.
    static std::optional<bool> LastResult();
    static void SetLastResult(bool written);

    // The screen image as a texture (a copy), or null when nothing has
    // been rendered yet.
    static std::unique_ptr<Texture2D> CaptureScreenshotAsTexture();

    // Encodes and writes atomically; a failure names the file.
    static Status WritePng(const Texture2D& image, const std::filesystem::path& path);
};

}  // namespace engine
