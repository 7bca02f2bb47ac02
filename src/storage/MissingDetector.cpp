/*
 * Compares the stored time of the last tick with the clock on each update. The constructor and
 * destructor tie the detector to the time service, which drives OnUpdate. A tick reads the old
 * stamp, tells the handlers of a long gap and writes the new stamp last.
 */
#include "storage/MissingDetector.h"

#include <algorithm>
#include <exception>

#include "engine/core/Clock.h"
#include "engine/core/Guard.h"
#include "engine/core/Log.h"
#include "storage/TimeStamp.h"

namespace storage {

MissingDetector::MissingDetector(SavableAPI& savableApi, framework::TimeService& timeService, uint16_t id)
    : _savableApi(savableApi), _timeService(timeService), _id(id) {
    _timeService.Register(this);
}

MissingDetector::~MissingDetector() {
    // Every occurrence: the service must not keep a pointer to this object.
    const auto& updaters = _timeService.Updaters();
    // The loop ends only when the list no longer shows this object, so `updaters` has to reflect
    // each UnRegister.
    while (std::find(updaters.begin(), updaters.end(), this) != updaters.end())
        _timeService.UnRegister(this);
}

void MissingDetector::Register(IMissingHandler* handler) {
    // Null is dropped here because OnUpdate calls each entry without a check.
    if (handler)
        _list.push_back(handler);
}

void MissingDetector::UnRegister(IMissingHandler* handler) {
    const auto it = std::find(_list.begin(), _list.end(), handler);
    if (it != _list.end())
        _list.erase(it);
}

void MissingDetector::OnUpdate(float&) {
    const int64_t now = engine::Clock::Current().NowTicks();
    // Without a stamp the default is now, so the gap is 0 and no handler is told.
    const int64_t last = _savableApi.GetLong(_id, now);
    if (!IsCalendarTicks(last) || !IsCalendarTicks(now)) {
        engine::Log::Warning(
            "Absence stamp under Long id {} holds {} ticks, which is no date; it is set to now", _id, last);
    } else if (const double seconds = SecondsBetween(last, now); seconds > 1.0) {
        // The list is read afresh at every step: a handler may register or
        // unregister others while it is told.
        for (size_t i = 0; i < _list.size(); ++i) {
            // An index stays usable when a handler's Register makes the vector reallocate, where
            // an iterator would not.
            engine::Guard([&] { _list[i]->OnMissing(seconds); },
                          [] { return "A missing-time handler failed"; },
                          "A missing-time handler failed with an unknown error");
        }
    }
    // Also reached after the warning, which is how a bad stamp gets replaced. Each stored stamp
    // counts as a change for the auto-save worker.
    _savableApi.SaveLong(_id, now);
}

}  // namespace storage
