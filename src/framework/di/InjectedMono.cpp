#include "framework/di/InjectedMono.h"

#include <utility>

#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "framework/di/MonoDI.h"

namespace framework {

LIMBER_REFLECT_CLASS(InjectedMono, engine::Behaviour);

void InjectedMono::Reflect(engine::reflect::Registrar<InjectedMono>& r) {
    r.In("_signalBus", &InjectedMono::_signalBus);
}

InjectedMono::~InjectedMono() {
    if (_pendingIn)
        _pendingIn->_injectOnStart[_pendingSlot] = nullptr;
}

void InjectedMono::Awake() {
    MonoDI* container = MonoDI::Instance();
    if (!container) {
        engine::Log::Error("No MonoDI in the loaded scenes: {} on '{}' is not injected", GetTypeName(),
                           GetEntity()->Name());
        return;
    }
    container->FixDependencies(this);
}

void InjectedMono::OnDestroy() {
    if (MonoDI* container = MonoDI::Instance())
        container->ClearObject(this);
}

void InjectedMono::OnSyncStartInternal() {
    OnSyncAfterStart();
    if (IsActiveAndEnabled()) {
        engine::Routine routine = OnSyncLastCallRoutine();
        if (routine.Valid())
            StartRoutine(std::move(routine));
    }
}

engine::Routine InjectedMono::OnSyncLastCallRoutine() {
    // Waiting one frame and ending has no effect of its own, so the default
    // runs no routine at all: a scene of thousands of components then costs
    // no frame of routine bookkeeping for it.
    return {};
}

}  // namespace framework
