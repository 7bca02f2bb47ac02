#include "engine/app/RenderLoop.h"

#include <chrono>
#include <thread>

#include "engine/app/Host.h"
#include "engine/app/Window.h"
#include "engine/content/ContentLibrary.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/ScreenCapture.h"
#include "engine/render/TextureCache.h"

namespace engine::app {

RenderLoop::RenderLoop(Host& host, std::unique_ptr<Window> window) : RenderLoop(host, *window) {
    ownedWindow_ = std::move(window);
}

RenderLoop::RenderLoop(Host& host, Window& window)
    : host_(host),
      window_(&window),
      pipeline_(std::make_unique<RenderPipeline>()),
      alive_(std::make_shared<bool>(true)) {
    TextureCache::SetContentRoot(host_.Content().Root());
    renderHook_ = host_.GetRuntime().AddHook(FramePhase::Render, [this] {
        if (rendering_)
            pipeline_->RenderFrame();
    });
    // The host keeps its loop hooks for its whole life; they do nothing once
    // this loop is gone.
    std::weak_ptr<bool> alive = alive_;
    host_.AddLoopHook(
        [this, alive] {
            if (!alive.expired())
                BeforeFrame();
        },
        [this, alive] {
            if (!alive.expired())
                AfterFrame();
        });
}

RenderLoop::~RenderLoop() {
    host_.GetRuntime().RemoveHook(renderHook_);
    alive_.reset();
    pipeline_.reset();  // its GPU objects go while the context still exists
}

void RenderLoop::RequestScreenshot(std::filesystem::path path, int64_t frame) {
    screenshotPath_ = std::move(path);
    screenshotFrame_ = std::max<int64_t>(1, frame);
    screenshotDone_ = false;
    // An offscreen run stops drawing after a screenshot; a later one needs
    // the frames drawn again.
    rendering_ = true;
}

void RenderLoop::BeforeFrame() {
    frameStart_ = RealClock().MonotonicSeconds();
    if (!window_->PumpEvents(&host_.Input())) {
        Log::Info("The window was closed");
        host_.Quit();
    }
    if (window_->HoldsScreenImage())
        pipeline_->SetWindowSize(window_->DrawableWidth(), window_->DrawableHeight());
    const int64_t upcoming = host_.GetRuntime().Time().frameCount + 1;
    if (!screenshotDone_ && upcoming == screenshotFrame_)
        ScreenCapture::CaptureScreenshot(screenshotPath_);
}

void RenderLoop::AfterFrame() {
    const int64_t frame = host_.GetRuntime().Time().frameCount;
    if (!screenshotDone_ && frame >= screenshotFrame_) {
        screenshotDone_ = ScreenCapture::LastResult().value_or(false);
        screenshotFrame_ = -1;
        if (window_->IsOffscreen()) {
            // Nobody sees an offscreen window: the rest of the run needs no pictures.
            rendering_ = false;
        }
    }
    if (!rendering_)
        return;
    // Offscreen too, so a headless screenshot run takes the window's path.
    window_->Present(pipeline_->ScreenImage());
    if (!firstFramePresented_) {
        firstFramePresented_ = true;
        Log::Info("First frame presented");
    }
    // A set frame rate is kept by waiting; without one the display's
    // refresh paces a window instead of a busy loop.
    const int target = Time::TargetFrameRate();
    if (!host_.Options().headless)
        window_->SetVsync(target <= 0);
    if (!host_.Options().headless && target > 0 && frameStart_ >= 0) {
        const double wait = 1.0 / target - (RealClock().MonotonicSeconds() - frameStart_);
        if (wait > 0)
            std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    }
}

}  // namespace engine::app
