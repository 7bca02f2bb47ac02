#pragma once
// The window the game plays in: an SDL window with a GL 3.3 core context
// (through libepoxy), or the same without a visible window on the
// "offscreen" video driver (EGL, no display needed), so headless runs render
// and take screenshots on the very code path a window uses.
//
// The renderer draws into its screen image; Present blits that image to the
// window and swaps. PumpEvents turns SDL events into the input state: the
// left mouse button and the first touch drive the primary pointer (pixels,
// origin bottom left, in drawable pixels so they match the screen image);
// the mouse events SDL makes up from touches are skipped, so a touch counts
// once; keys go by their lower-case SDL names ("space", "escape", "a").
//
// One window at a time; main thread only.
#include <memory>
#include <string>

#include "engine/core/Math.h"

struct SDL_Window;

namespace engine {
class InputState;
class RenderTexture;
}  // namespace engine

namespace engine::app {

struct WindowOptions {
    std::string title = "Limber";
    // Window size in screen points; the drawable may be larger on
    // high-density displays.
    int width = 540;
    int height = 960;
    // Use the offscreen video driver (no display) unless SDL_VIDEODRIVER
    // already names one.
    bool offscreen = false;
    bool resizable = true;
    bool vsync = false;
};

class Window {
  public:
    // Null with `error` set when no window or context can be made.
    static std::unique_ptr<Window> Create(const WindowOptions& options, std::string& error);
    // Whether a display server looks reachable (X11 or Wayland).
    static bool DisplayAvailable();
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    int DrawableWidth() const { return drawableWidth_; }
    int DrawableHeight() const { return drawableHeight_; }
    bool IsOffscreen() const { return offscreen_; }
    const std::string& VideoDriver() const { return driver_; }

    // Delivers pending events to `input` (null: events are dropped, quit
    // still noticed) and updates the drawable size and the Screen. Returns
    // false once the window was asked to close.
    bool PumpEvents(InputState* input);
    bool QuitRequested() const { return quit_; }
    // Forgets a close request (the player chose to stay).
    void CancelQuit() { quit_ = false; }

    // Shows `image` scaled to the drawable and swaps buffers.
    void Present(RenderTexture& image);
    // Waits for the display's refresh at each swap (when the driver can).
    void SetVsync(bool on);

    SDL_Window* Handle() const { return window_; }

  private:
    Window() = default;
    void RefreshSize();

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    int drawableWidth_ = 1;
    int drawableHeight_ = 1;
    bool offscreen_ = false;
    bool quit_ = false;
    int swapInterval_ = -1;
    std::string driver_;
    bool touchHeld_ = false;
    int64_t primaryFinger_ = 0;
};

}  // namespace engine::app
