#pragma once
// The window the game plays in: an SDL window with a GL 3.3 core context
// (through libepoxy), or the same without a visible window on the
// "offscreen" video driver (EGL, no display needed), so headless runs render
// and take screenshots on the very code path a window uses.
//
// The renderer draws into its screen image: the window's own framebuffer
// when the window can hold it (HoldsScreenImage) at the same size, else a
// texture, which Present draws over the window before it swaps.
//
// PumpEvents turns SDL events into the input state: the
// left mouse button and the first touch drive the primary pointer (pixels,
// origin bottom left, in drawable pixels so they match the screen image);
// the mouse events SDL makes up from touches are skipped, so a touch counts
// once; keys go by their lower-case SDL names ("space", "escape", "a").
//
// An overlay drawn over the game (the editor's panels) plugs in at two
// points. Input: every event PumpEvents takes goes to the event filter
// first; an event the filter consumes, and pointer (mouse, touch) or key
// events while the overlay captures the pointer or the keyboard, do not
// reach the game's input state. The one exception keeps the game's state
// sound: the release of a pointer or key the game saw go down always
// reaches it, so nothing stays held for the game behind the overlay. Close
// requests and size changes are handled whatever the filter says. Drawing:
// Present calls the overlay draw after the game's image is in the window and
// before the swap; an overlay that shows the image itself presents without it.
//
// One window at a time; main thread only.
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "engine/core/Math.h"

struct SDL_Window;
union SDL_Event;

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

    // Sees every event before the game; returns true when it consumed the
    // event. Empty: no filter.
    using EventFilter = std::function<bool(const SDL_Event&)>;
    void SetEventFilter(EventFilter filter) { eventFilter_ = std::move(filter); }
    // While captured, pointer (or key) events are the overlay's alone.
    void SetPointerCaptured(bool captured) { pointerCaptured_ = captured; }
    void SetKeyboardCaptured(bool captured) { keyboardCaptured_ = captured; }
    bool PointerCaptured() const { return pointerCaptured_; }
    bool KeyboardCaptured() const { return keyboardCaptured_; }

    // Shows `image` scaled to the drawable (an image drawn in the window,
    // RenderTexture::InWindow, is there already), runs the overlay draw, and
    // swaps buffers.
    void Present(RenderTexture& image);
    // Whether the window's framebuffer has what a screen image drawn into it
    // needs: an alpha channel and 24 depth bits.
    bool HoldsScreenImage() const { return holdsScreenImage_; }
    // Runs the overlay draw alone and swaps: for an overlay that covers the
    // whole window and shows the game's image itself (the editor's scene
    // panel). The window holds nothing defined before the overlay draws.
    void Present();
    // Called by each Present, after the image (if any) is drawn and before
    // the swap, with the window's default framebuffer bound for drawing and
    // the viewport over the whole drawable. Empty: none.
    void SetOverlayDraw(std::function<void()> draw) { overlayDraw_ = std::move(draw); }
    // Waits for the display's refresh at each swap (when the driver can).
    void SetVsync(bool on);

    // Shows `message` in a modal error box over the window and returns once
    // the player has read it. Does nothing offscreen, where nobody would
    // see it (the log has the message).
    void ShowError(const std::string& message);

    SDL_Window* Handle() const { return window_; }

  private:
    Window() = default;
    void RefreshSize();

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    int drawableWidth_ = 1;
    int drawableHeight_ = 1;
    bool offscreen_ = false;
    bool holdsScreenImage_ = false;
    bool quit_ = false;
    int swapInterval_ = -1;
    std::string driver_;
    bool touchHeld_ = false;
    int64_t primaryFinger_ = 0;
    // What the game's input saw go down and not yet up.
    bool mouseHeld_ = false;
    std::set<std::string> keysHeld_;
    EventFilter eventFilter_;
    bool pointerCaptured_ = false;
    bool keyboardCaptured_ = false;
    std::function<void()> overlayDraw_;
    // What draws the image into the window (made on the first Present).
    struct Presenter;
    std::unique_ptr<Presenter> presenter_;
};

}  // namespace engine::app
