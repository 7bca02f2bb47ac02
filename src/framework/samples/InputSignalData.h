#pragma once
#include "framework/signals/ISignal.h"

namespace framework::samples {

class InputSignalSystem;

// The movement keys of one frame, published on the bus. Only the input
// signal system fills one; handlers read their copy.
struct InputSignalData : ISignal {
    bool IsUp() const { return _isUp; }
    bool IsDown() const { return _isDown; }
    bool IsRight() const { return _isRight; }
    bool IsLeft() const { return _isLeft; }

  private:
    friend class InputSignalSystem;
    bool _isUp = false;
    bool _isDown = false;
    bool _isRight = false;
    bool _isLeft = false;
};

}  // namespace framework::samples
