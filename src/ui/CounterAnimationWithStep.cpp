#include "ui/CounterAnimationWithStep.h"

#include <cstdint>

namespace ui {

CounterAnimationWithStep::CounterAnimationWithStep(int start, int end, int step, engine::Text* text)
    : _start(start), _end(end), _time(step), _text(text), _current(start) {}

void CounterAnimationWithStep::UpdateStep() {
    // 64-bit so a step past either end of the int range cannot wrap.
    const int64_t remaining = static_cast<int64_t>(_end) - _current;
    if (_time <= 0 || (remaining >= 0 ? remaining <= _time : -remaining <= _time)) {
        _current = _end;
    } else {
        _current += remaining > 0 ? _time : -_time;
    }
    _builder.str({});
    _builder << _current;
    if (_text)
        _text->SetText(_builder.str());
}

}  // namespace ui
