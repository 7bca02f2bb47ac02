#pragma once
// Notices, once per tick of a TimeService, how long the game was away since
// the previous tick (in the background, or closed since the last run) and
// tells every registered handler about a gap longer than one second. The last
// tick's time is kept in a store's Long section, so the first tick of a run
// reports the whole time the game was closed. The clock is the engine's
// (local date and time).
#include <cstdint>
#include <vector>

#include "framework/time/IUpdater.h"
#include "framework/time/TimeService.h"
#include "storage/IMissingHandler.h"
#include "storage/SavableAPI.h"

namespace storage {

class MissingDetector final : public framework::IUpdater {
  public:
    // Registers itself with `timeService`. The store and the service must
    // outlive the detector; destruction unregisters it, so the service never
    // ticks a detector that is gone.
    MissingDetector(SavableAPI& savableApi, framework::TimeService& timeService, uint16_t id);
    ~MissingDetector() override;
    MissingDetector(const MissingDetector&) = delete;
    MissingDetector& operator=(const MissingDetector&) = delete;

    // Appends; a handler registered twice hears each gap twice. Handlers are
    // not owned and must stay alive while registered.
    void Register(IMissingHandler* handler);
    // Removes the first occurrence, if any.
    void UnRegister(IMissingHandler* handler);

    // The per-tick check; `deltaTime` is not used. A gap above 1 s goes to
    // every handler in registration order (a handler that throws is logged
    // and the others still hear it); a gap of the clock moving back is not
    // reported. The stamp becomes now either way.
    void OnUpdate(float& deltaTime) override;

  private:
    SavableAPI& _savableApi;
    framework::TimeService& _timeService;
    uint16_t _id;
    std::vector<IMissingHandler*> _list;
};

}  // namespace storage
