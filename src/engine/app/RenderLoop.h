#pragma once
// Puts a host's run on screen: the renderer as the frame's render step,
// the window's events before each frame, the finished image shown after
// it, the target frame rate kept, and closing the window ending the run.
// In a headless run with a screenshot asked for, the same happens in an
// offscreen window until the screenshot frame has been written.
#include <filesystem>
#include <memory>
#include <string>

namespace engine {
class RenderPipeline;
}

namespace engine::app {

class Host;
class Window;

class RenderLoop {
  public:
    // Takes the window and hooks into `host` (already initialised).
    RenderLoop(Host& host, std::unique_ptr<Window> window);
    // The same with a window owned elsewhere, which must outlive the loop.
    RenderLoop(Host& host, Window& window);
    ~RenderLoop();
    RenderLoop(const RenderLoop&) = delete;
    RenderLoop& operator=(const RenderLoop&) = delete;

    // Writes `path` at frame `frame` (frames count from 1).
    void RequestScreenshot(std::filesystem::path path, int64_t frame);
    // False when a requested screenshot has not been written.
    bool ScreenshotDone() const { return screenshotDone_; }

    Window& GetWindow() { return *window_; }
    RenderPipeline& Pipeline() { return *pipeline_; }

  private:
    void BeforeFrame();
    void AfterFrame();

    Host& host_;
    std::unique_ptr<Window> ownedWindow_;
    Window* window_;
    std::unique_ptr<RenderPipeline> pipeline_;
    std::shared_ptr<bool> alive_;
    int renderHook_ = 0;
    std::filesystem::path screenshotPath_;
    int64_t screenshotFrame_ = -1;
    bool screenshotDone_ = true;
    bool rendering_ = true;
    bool firstFramePresented_ = false;
    double frameStart_ = -1;
};

}  // namespace engine::app
