#pragma once
// A number counting up or down in a label, one step per call: each
// UpdateStep moves the shown value from `_start` towards `_end` by `_time`
// (the step) and writes it, stopping exactly at `_end`. A step of 0 or
// below would never arrive; it counts as a jump straight to `_end`.
#include <sstream>

#include "engine/core/Object.h"
#include "engine/ui/Text.h"

namespace ui {

class CounterAnimationWithStep {
  public:
    CounterAnimationWithStep(int start, int end, int step, engine::Text* text);

    void UpdateStep();

    int Current() const { return _current; }
    bool IsDone() const { return _current == _end; }

  private:
    int _start;
    int _end;
    int _time;
    std::ostringstream _builder;
    engine::Ref<engine::Text> _text;
    int _current;
};

}  // namespace ui
