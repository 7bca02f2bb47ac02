#pragma once
// Counts whole days since a day mark kept in a store's Long section, and sets
// that mark. Times are local date and time in engine ticks; the overloads
// without a time read the engine clock.
#include <cstdint>

#include "storage/SavableAPI.h"

namespace storage {

class DailyDetector {
  public:
    // `savable` must outlive the detector.
    DailyDetector(SavableAPI& savable, uint16_t saveId) : _savable(savable), _saveId(saveId) {}

    // Days from the mark to `nowTicks`, narrowed to 32-bit floating point and
    // rounded to the nearest whole number, halves to even (1.5 gives 2, 2.5
    // gives 2). Without a mark the mark becomes `nowTicks` (stored, counter
    // unchanged) and the result is 0. A stored mark that is no date at all
    // is replaced by `nowTicks`, with a warning.
    int GetCurrentDay(int64_t nowTicks);
    int GetCurrentDay();

    void SetCurrentDay(int64_t nowTicks);
    void SetCurrentDay();

  private:
    SavableAPI& _savable;
    uint16_t _saveId;
};

}  // namespace storage
