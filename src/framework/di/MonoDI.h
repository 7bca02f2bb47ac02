#pragma once
// The scene's injection container, on the system entity. It owns the scene's
// SignalBus and the injection list that `In` marks are filled from:
//   1. every game component on the container's entity and its active
//      descendants, depth first, an entity's components in order (the
//      container and the services of the system entity among them);
//   2. every SingleMono of the active scene, in hierarchy order;
//   3. the bus.
// The list is built once, at the first lookup (normally inside the creation
// hook of the first injected component of the scene); objects created later
// never join it, and entries destroyed since are skipped.
//
// Start-up: components injected before the container's first frame wait in
// a pending list; the container's Start runs OnSyncStart on all of them,
// then OnSyncStartInternal on all of them, in creation-hook order.
// Components created from inside that pass join it in a further round
// (again OnSyncStart for the round, then OnSyncStartInternal), so each gets
// both steps exactly once. After the pass a new component is started inside
// its own creation hook. A component of a registered class that leaves all
// its start-up steps at their defaults is neither queued nor started: those
// steps do nothing.
#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/reflect/Reflect.h"
#include "framework/di/GeneralInstaller.h"
#include "framework/di/InjectionList.h"
#include "framework/signals/SignalBus.h"

namespace engine {
class Runtime;
}

namespace framework {

class InjectedMono;

class MonoDI final : public engine::Behaviour {
  public:
    MonoDI();
    ~MonoDI() override;

    // The scene's container: the one found last while it lives, otherwise
    // the first active one among the loaded scenes (initialised on being
    // found), or null when no scene holds one.
    static MonoDI* Instance();

    // Injects and subscribes `injectedMono`, then starts it now or queues it
    // for the first-frame pass.
    void FixDependencies(InjectedMono* injectedMono);
    // Unsubscribes the component's marked handlers (its fields stay).
    void ClearObject(InjectedMono* injectedMono);
    // Every subscription on the bus goes, marked or not.
    void ClearAll();

    SignalBus& Signals() { return *_signal; }
    const InjectionList& ToInject() const { return _toInject; }
    bool WasStart() const { return _wasStart; }

    void Start() override;

    static void Reflect(engine::reflect::Registrar<MonoDI>& r);

  private:
    friend class InjectedMono;  // empties its pending slot when destroyed
    // Instance's search, when the remembered container is gone or may stand
    // in another runtime.
    static MonoDI* Lookup(engine::Runtime* runtime);
    void Init();
    // One start-up step on the pending components [begin, end).
    template <typename Call>
    void RunStep(size_t begin, size_t end, const char* step, const engine::Ref<MonoDI>& alive, bool last,
                 Call call);

    static engine::Ref<MonoDI> _instance;
    // The runtime _instance was found in, or checked to run in, last.
    static engine::Runtime* _instanceRuntime;
    InjectionList _toInject;
    GeneralInstaller _generalInstaller;
    // Components waiting for the first-frame pass, in creation-hook order;
    // null where one was destroyed or queued again further on (see
    // InjectedMono::_pendingIn). Plain pointers: a scene start queues
    // thousands, and the pass needs no handle per component.
    std::vector<InjectedMono*> _injectOnStart;
    bool _wasStart = false;
    std::unique_ptr<SignalBus> _signal;
    bool _initialised = false;
};

}  // namespace framework
