#pragma once
// Pointer gestures as a finger makes them, played one frame at a time. A
// planner queues gestures; the session hands each frame's events to the
// host's input before the frame reads it, so the game sees a drag move
// frame by frame exactly as it sees a player's.
//
// Gestures play in the order queued, each after the one before has ended.
// Positions are screen pixels, origin at the bottom left.
#include <deque>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {
class Button;
class InputState;
}  // namespace engine

namespace autoplay {

class Gestures {
  public:
    // Down and up at `point`: in one frame, or `holdFrames` frames apart.
    void Tap(engine::Vec2 point, int holdFrames = 0);
    // Press at the path's first point, move along it at an even speed over
    // `frames` frames (one move per frame, the last at the path's end), and
    // release there in the frame after. A single point is a press held
    // still for `frames` frames.
    void Drag(const std::vector<engine::Vec2>& path, int frames);
    // One event in a frame of its own, for planners that steer a drag by
    // what they see: press, move while pressed, release where the pointer is.
    void Down(engine::Vec2 point);
    void MoveTo(engine::Vec2 point);
    void Up();
    // Nothing for `frames` frames.
    void Wait(int frames);

    // Taps the button named by an entity's name (the entity's button, or
    // the first active one below it) or by the text of a label on or below
    // it, in the active scene. False when there is none, it is not
    // interactable, or something else lies over its centre (an advert);
    // nothing is queued then.
    bool TapButton(std::string_view nameOrLabel);
    // Taps `button` at its centre on the same terms.
    bool TapButton(const engine::Button& button);

    // Something is queued or still playing.
    bool Busy() const { return !frames_.empty(); }
    // Drops what is queued; a pointer left held is released in the next frame.
    void Cancel();

    // Gives this frame's events to `input` (the session calls it once per
    // frame, before the frame reads its input).
    void EmitFrame(engine::InputState& input);

  private:
    struct Event {
        enum class Kind { Down, Move, Up } kind = Kind::Down;
        engine::Vec2 at{0, 0};
    };
    using Frame = std::vector<Event>;

    std::deque<Frame> frames_;
    bool held_ = false;  // after the events emitted so far
    engine::Vec2 last_{0, 0};
};

// The main camera's screen point of a world position; none without a main
// camera or behind it.
std::optional<engine::Vec2> WorldToScreen(const engine::Vec3& world);

// The button an entity name or a label's text names in the active scene (see
// Gestures::TapButton), or null. Names are tried before labels.
engine::Button* FindButton(std::string_view nameOrLabel);
// The first active, interactable button of the active scene whose click
// calls a method of that name (persistent calls set in content), or null.
engine::Button* FindButtonCalling(std::string_view method);
// The centre of a button's rectangle on the screen; none without a
// RectTransform.
std::optional<engine::Vec2> ScreenPointOf(const engine::Button& button);
// A press at the button's centre would reach it: it is interactable and the
// top-most raycast target there is the button or an element inside it.
bool IsHittable(const engine::Button& button);

}  // namespace autoplay
