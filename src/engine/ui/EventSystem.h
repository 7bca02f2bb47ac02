#pragma once
// Routes the primary pointer to the user interface. Each frame: a press
// goes to the top-most raycast-target element under the pointer, and to
// the button on it or above it, which shows pressed; a release over the
// same button clicks it. A press that lands on a raycast target without a
// button is taken by that element, so nothing below it is pressed.
//
// The hit test looks at every raycast-target graphic of the canvases that
// draw on the screen, top-most first: canvases by drawing order (overlays
// over camera canvases, higher sorting order over lower), elements by
// drawing order within a canvas (later over earlier). It serves the
// "pointer over the user interface" test as well.
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

class Button;
class Canvas;
class Graphic;
class InputState;

class EventSystem {
  public:
    // The current engine context's event system.
    static EventSystem& Current();

    // Raycast-target graphics under a screen point, top-most first.
    std::vector<Graphic*> RaycastAll(Vec2 screenPoint) const;
    // True when a raycast-target element lies under the pointer.
    bool IsPointerOverGameObject() const;
    bool IsPointerOver(Vec2 screenPoint) const { return !RaycastAll(screenPoint).empty(); }

    // Handles this frame's pointer edges; the host calls it once per frame
    // after the input state has begun the frame.
    void Process(const InputState& input);
    Button* PressedButton() const { return pressed_.Get(); }
    // Drops a press in progress (scene changes, tests).
    void Reset();

    // Canvases that draw on the screen, top-most first.
    static std::vector<Canvas*> CanvasesTopFirst();

  private:
    Ref<Button> pressed_;
};

}  // namespace engine
