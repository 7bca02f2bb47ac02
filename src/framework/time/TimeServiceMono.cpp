/*
 * Forwards the engine's frame delta by value, so an updater's change to the step ends with that
 * tick.
 */
#include "framework/time/TimeServiceMono.h"

#include "engine/core/Time.h"

namespace framework {

LIMBER_REFLECT_CLASS(TimeServiceMono, engine::Behaviour);

void TimeServiceMono::Reflect(engine::reflect::Registrar<TimeServiceMono>&) {}

void TimeServiceMono::Update() {
    _timeService.UpdateFromMono(engine::Time::DeltaTime());
}

}  // namespace framework
