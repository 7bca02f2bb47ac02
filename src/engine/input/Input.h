#pragma once
// Pointer and key state per frame.
//
// The host (window events or a script) feeds raw events into an InputState
// at any time during a frame; BeginFrame, at the input step of the next
// frame, turns everything received since the previous BeginFrame into that
// frame's state, which then stays fixed for the whole frame. A press and a
// release that both arrive within one frame both show: PointerDown() and
// PointerUp() are true together that frame.
//
// There is one primary pointer (the left mouse button or the first touch).
// Positions are screen pixels with the origin at the bottom left. Keys are
// named ("space", "escape", "a", "left", ...); names are case-insensitive.
//
// Main thread only.
#include <map>
#include <string>
#include <string_view>

#include "engine/core/Math.h"

namespace engine {

class InputState {
  public:
    // Raw events, in the order they happened.
    void OnPointerDown(float x, float y);
    void OnPointerMove(float x, float y);
    void OnPointerUp(float x, float y);
    // Release where the pointer last was.
    void OnPointerUp();
    void OnKeyDown(std::string_view name);
    void OnKeyUp(std::string_view name);

    // Starts a frame: the events since the previous call become its edges.
    void BeginFrame();
    // Forgets everything: nothing held, no edges, pointer at the origin.
    void Reset();

    // The pointer went down during this frame.
    bool PointerDown() const { return frame_.pointerDown; }
    // The pointer is down after this frame's events.
    bool PointerHeld() const { return frame_.pointerHeld; }
    // The pointer went up during this frame.
    bool PointerUp() const { return frame_.pointerUp; }
    Vec2 PointerPosition() const { return frame_.pointerPosition; }

    bool KeyDown(std::string_view name) const;
    bool Key(std::string_view name) const;
    bool KeyUp(std::string_view name) const;
    // Any key or the pointer is held this frame.
    bool AnyKey() const;
    // Any key or the pointer went down this frame.
    bool AnyKeyDown() const;

    // Touches this frame: 1 while the pointer is down and in the frame it
    // went up (a touch is reported in the frame it ends), else 0.
    int TouchCount() const { return frame_.pointerHeld || frame_.pointerDown || frame_.pointerUp ? 1 : 0; }

  private:
    struct KeyRecord {
        bool liveHeld = false;
        bool sawDown = false;  // since the last BeginFrame
        bool sawUp = false;
        bool down = false;  // this frame
        bool held = false;
        bool up = false;
    };
    struct FrameState {
        bool pointerDown = false;
        bool pointerHeld = false;
        bool pointerUp = false;
        Vec2 pointerPosition{0, 0};
    };

    const KeyRecord* FindKey(std::string_view name) const;

    // What has arrived so far, not yet visible to the game.
    bool livePointerHeld_ = false;
    bool sawPointerDown_ = false;
    bool sawPointerUp_ = false;
    Vec2 livePointerPosition_{0, 0};
    FrameState frame_;
    std::map<std::string, KeyRecord, std::less<>> keys_;
};

// The run's input, for game code: the current engine context's InputState
// (one that never receives events when the context's owner gave none).
class Input {
  public:
    static InputState& Current();

    // Button 0 is the primary pointer; other buttons are never pressed.
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButton(int button);
    static bool GetMouseButtonUp(int button);
    // The pointer position in pixels, z = 0.
    static Vec3 MousePosition();
    static int TouchCount() { return Current().TouchCount(); }

    static bool GetKeyDown(std::string_view name) { return Current().KeyDown(name); }
    static bool GetKey(std::string_view name) { return Current().Key(name); }
    static bool GetKeyUp(std::string_view name) { return Current().KeyUp(name); }
    static bool AnyKey() { return Current().AnyKey(); }
    static bool AnyKeyDown() { return Current().AnyKeyDown(); }
};

}  // namespace engine
