#include "framework/di/MonoDI.h"

#include <exception>
#include <string>
#include <typeinfo>

#include "engine/core/Entity.h"
#include "engine/core/Guard.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "framework/di/InjectedMono.h"
#include "framework/di/SingleMono.h"
#include "framework/utils/EntityUtils.h"

namespace framework {

LIMBER_REFLECT_CLASS(MonoDI, engine::Behaviour);

void MonoDI::Reflect(engine::reflect::Registrar<MonoDI>&) {}

engine::Ref<MonoDI> MonoDI::_instance;
engine::Runtime* MonoDI::_instanceRuntime = nullptr;

MonoDI::MonoDI() : _signal(std::make_unique<SignalBus>()) {}

MonoDI::~MonoDI() {
    for (InjectedMono* waiting : _injectOnStart) {
        if (waiting)
            waiting->_pendingIn = nullptr;
    }
}

namespace {
// Whether anything happens in the component's start-up steps: not for a
// registered class that leaves all three at their defaults, which is then
// neither queued nor walked by the first-frame pass (as the engine's frame
// lists leave out the messages a script keeps at the default). An
// unregistered class is taken to override them. Scenes are built of runs of
// one class: the last answer is remembered.
bool HasStartUpSteps(const InjectedMono& component) {
    static const std::type_info* lastType = nullptr;
    static bool lastAnswer = true;
    const std::type_info* type = &typeid(component);
    if (type != lastType) {
        const engine::reflect::ClassInfo* info = engine::reflect::TypeRegistry::Instance().Find(*type);
        lastAnswer = !info || !(info->derivedTraits & InjectedMono::kKeepsDefaultStartUp);
        lastType = type;
    }
    return lastAnswer;
}

// Whether the container's scene is one of `runtime`'s: a scene loaded for
// editing in an engine of its own beside the played one (the authoring
// runner's copy) must not be wired into the played scene's container.
bool RunsIn(const MonoDI& container, engine::Runtime* runtime) {
    const engine::Scene* scene = container.GetEntity()->GetScene();
    if (!runtime || !scene)
        return false;
    for (const auto& s : runtime->Scenes().Scenes())
        if (s.get() == scene)
            return true;
    return false;
}
}  // namespace

MonoDI* MonoDI::Instance() {
    engine::Runtime* runtime = engine::Runtime::Find();
    // A live container stays in the runtime it was found in (its scene goes
    // with that runtime), so only another runtime needs Lookup's walk.
    if (MonoDI* live = _instance.Get(); live && runtime && runtime == _instanceRuntime)
        return live;
    return Lookup(runtime);
}

MonoDI* MonoDI::Lookup(engine::Runtime* runtime) {
    if (MonoDI* live = _instance.Get(); live && RunsIn(*live, runtime)) {
        _instanceRuntime = runtime;
        return live;
    }
    _instance.Reset();
    _instanceRuntime = nullptr;
    if (!runtime)
        return nullptr;
    for (const auto& scene : runtime->Scenes().Scenes()) {
        if (engine::Component* found = scene->FindActive(engine::Entity::IsA<MonoDI>())) {
            _instance.Reset(static_cast<MonoDI*>(found));
            break;
        }
    }
    if (MonoDI* container = _instance.Get()) {
        _instanceRuntime = runtime;
        container->Init();
        return container;
    }
    return nullptr;
}

void MonoDI::Init() {
    if (_initialised)
        return;
    _initialised = true;
    std::vector<engine::Ref<engine::Object>> list;
    std::vector<engine::Component*> own;
    GetEntity()->CollectComponentsInChildren([](const engine::Component& c) { return !c.IsBuiltIn(); }, false,
                                             own);
    bool singleMonoUnderSystem = false;
    for (engine::Component* c : own) {
        list.emplace_back(c);
        singleMonoUnderSystem = singleMonoUnderSystem || dynamic_cast<SingleMono*>(c) != nullptr;
    }
    if (singleMonoUnderSystem)
        engine::Log::Error(
            "SingleMono should not be put in System.prefab, please use regular MonoBehaviour!");
    if (SingleMono::LiveCount() > 0) {
        for (SingleMono* single : EntityUtils::Find<SingleMono>())
            list.emplace_back(single);
    }
    list.emplace_back(_signal.get());
    _toInject = InjectionList(std::move(list));
}

void MonoDI::FixDependencies(InjectedMono* injectedMono) {
    if (!injectedMono)
        return;
    _generalInstaller.Install(injectedMono, _toInject, *_signal);
    if (!HasStartUpSteps(*injectedMono))
        return;
    if (!_wasStart) {
        // Queued again: it starts once, from its new place.
        if (MonoDI* queuedIn = injectedMono->_pendingIn)
            queuedIn->_injectOnStart[injectedMono->_pendingSlot] = nullptr;
        if (_injectOnStart.capacity() == 0) {
            // A scene load builds every behaviour before the first creation
            // hook, so each one alive now may be an injected component about
            // to wait here: room for all at once, not regrown (and copied)
            // through a scene start of thousands.
            if (engine::Runtime* runtime = engine::Runtime::Find())
                _injectOnStart.reserve(static_cast<size_t>(runtime->BehaviourCount()));
        }
        injectedMono->_pendingIn = this;
        injectedMono->_pendingSlot = _injectOnStart.size();
        _injectOnStart.push_back(injectedMono);
        return;
    }
    injectedMono->OnSyncStart();
    injectedMono->OnSyncStartInternal();
}

void MonoDI::ClearObject(InjectedMono* injectedMono) {
    _generalInstaller.UnSubscribeSignals(*_signal, injectedMono);
}

void MonoDI::ClearAll() {
    _signal->Clear();
}

// A throwing step is logged and the pass goes on with the next component;
// the whole walk is one guarded block, entered again after a throw, so the
// normal path pays no guard per component. By index, reading the list each
// time: a step may queue more components (the list grows) or destroy one
// (its slot empties), or destroy the container, which ends the pass.
template <typename Call>
void MonoDI::RunStep(size_t begin, size_t end, const char* step, const engine::Ref<MonoDI>& alive, bool last,
                     Call call) {
    size_t i = begin;
    while (i < end && alive) {
        try {
            for (; i < end && alive; ++i) {
                if (InjectedMono* component = _injectOnStart[i]) {
                    call(component);
                    // The pass is done with it (a destroyed one emptied its slot).
                    if (last && alive && _injectOnStart[i])
                        _injectOnStart[i]->_pendingIn = nullptr;
                }
            }
        } catch (...) {
            InjectedMono* failed = alive ? _injectOnStart[i] : nullptr;
            engine::LogCaughtException(
                failed ? fmt::format("{}.{} failed on '{}'", failed->GetTypeName(), step,
                                     failed->GetEntity() ? failed->GetEntity()->Name() : std::string())
                       : fmt::format("{} failed on a component destroyed by it", step));
            if (last && failed)
                failed->_pendingIn = nullptr;
            ++i;
        }
    }
}

void MonoDI::Start() {
    if (_wasStart)
        return;
    const engine::Ref<MonoDI> alive(this);
    // Rounds: components created by a step of this pass are appended to the
    // pending list and get both steps in the next round.
    size_t begin = 0;
    while (alive && begin < _injectOnStart.size()) {
        const size_t end = _injectOnStart.size();
        RunStep(begin, end, "OnSyncStart", alive, false, [](InjectedMono* c) { c->OnSyncStart(); });
        RunStep(begin, end, "OnSyncAfterStart", alive, true,
                [](InjectedMono* c) { c->OnSyncStartInternal(); });
        begin = end;
    }
    if (!alive)
        return;
    std::vector<InjectedMono*>().swap(_injectOnStart);
    _wasStart = true;
}

}  // namespace framework
