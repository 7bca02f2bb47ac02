#pragma once
// The component that owns a TimeService and ticks it with the frame's time
// step every frame while it is enabled. The service itself is not handed
// out; updaters register through this component.
#include "engine/core/Behaviour.h"
#include "engine/reflect/Reflect.h"
#include "framework/time/TimeService.h"

namespace framework {

class TimeServiceMono final : public engine::Behaviour {
  public:
    void Register(IUpdater* obj) { _timeService.Register(obj); }
    void UnRegister(IUpdater* obj) { _timeService.UnRegister(obj); }

    void Update() override;

    static void Reflect(engine::reflect::Registrar<TimeServiceMono>& r);

  private:
    TimeService _timeService;
};

}  // namespace framework
