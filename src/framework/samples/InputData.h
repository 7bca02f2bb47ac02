#pragma once
namespace framework::samples {

class InputSystem;

// The four movement keys as read this frame. Only the input system writes
// them; everyone else reads.
class InputData {
  public:
    bool IsUp() const { return _isUp; }
    bool IsDown() const { return _isDown; }
    bool IsRight() const { return _isRight; }
    bool IsLeft() const { return _isLeft; }

  private:
    friend class InputSystem;
    bool _isUp = false;
    bool _isDown = false;
    bool _isRight = false;
    bool _isLeft = false;
};

}  // namespace framework::samples
