/*
 * Ties a script's enabled flag and its routine handles to the current runtime. Routines start only
 * while the behaviour is alive, enabled and on an active entity; their handles are kept in
 * routines_ so that they can be stopped together, as the destructor does before it unregisters.
 */
#include "engine/core/Behaviour.h"

#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace engine {

Behaviour::~Behaviour() {
    // Find gives null outside an engine context where Current would throw, which a destructor must
    // not do.
    if (Runtime* runtime = Runtime::Find()) {
        StopAllRoutines();
        if (registryIndex_ >= 0)
            runtime->Unregister(this);
    }
}

void Behaviour::SetEnabled(bool enabled) {
    if (enabled_ == enabled)
        return;
    // Stored before the runtime is told, so IsActiveAndEnabled already gives the new answer during
    // that call.
    enabled_ = enabled;
    if (GetEntity())
        Runtime::Current().OnBehaviourEnabledChanged(this);
}

bool Behaviour::IsActiveAndEnabled() const {
    return enabled_ && GetEntity() && GetEntity()->ActiveInHierarchy();
}

RoutineHandle Behaviour::StartRoutine(Routine routine) {
    if (!routine.Valid())
        return {};
    if (!IsActiveAndEnabled() || !IsAlive()) {
        Log::Error(
            "Routine '{}' couldn't be started because the entity '{}' is inactive or the component is "
            "disabled",
            GetTypeName(), GetEntity() ? GetEntity()->Name() : std::string("?"));
        return {};
    }
    // Forget handles of routines that have ended, so a long-lived behaviour
    // starting many short routines does not grow this list without bound.
    RoutineScheduler& scheduler = Runtime::Current().Routines();
    std::erase_if(routines_, [&](RoutineHandle h) { return !scheduler.IsRunning(h); });
    RoutineHandle handle = scheduler.Start(std::move(routine), this);
    if (handle)
        routines_.push_back(handle);
    return handle;
}

void Behaviour::StopRoutine(RoutineHandle handle) {
    if (!handle)
        return;
    if (Runtime* runtime = Runtime::Find())
        runtime->Routines().Stop(handle);
    std::erase(routines_, handle);
}

void Behaviour::StopAllRoutines() {
    if (routines_.empty())
        return;
    std::vector<RoutineHandle> running;
    // The loop runs over a local list, so a change to routines_ during a Stop cannot invalidate
    // it.
    running.swap(routines_);
    if (Runtime* runtime = Runtime::Find()) {
        for (RoutineHandle h : running)
            runtime->Routines().Stop(h);
    }
}

std::string Behaviour::GetTypeName() const {
    return TypeNameOf(*this);
}

}  // namespace engine
