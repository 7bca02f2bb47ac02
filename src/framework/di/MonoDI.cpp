#include "framework/di/MonoDI.h"

#include <exception>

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

MonoDI::MonoDI() : _signal(std::make_unique<SignalBus>()) {}

MonoDI::~MonoDI() = default;

namespace {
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
    if (MonoDI* live = _instance.Get(); live && RunsIn(*live, runtime))
        return live;
    _instance.Reset();
    if (!runtime)
        return nullptr;
    for (const auto& scene : runtime->Scenes().Scenes()) {
        if (engine::Component* found = scene->FindActive(engine::Entity::IsA<MonoDI>())) {
            _instance.Reset(static_cast<MonoDI*>(found));
            break;
        }
    }
    if (MonoDI* container = _instance.Get()) {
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
    if (!_wasStart) {
        _injectOnStart.emplace_back(injectedMono);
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

// One start-up step of one component; a throwing step is logged and the
// pass goes on with the next component.
void MonoDI::RunStep(InjectedMono* component, const char* step, void (InjectedMono::*call)()) {
    if (!component)
        return;
    engine::Guard([&] { (component->*call)(); },
                  [&] {
                      return fmt::format("{}.{} failed on '{}'", component->GetTypeName(), step,
                                         component->GetEntity()->Name());
                  });
}

void MonoDI::Start() {
    if (_wasStart)
        return;
    // Rounds: components created by a step of this pass are appended to the
    // pending list and get both steps in the next round.
    while (!_injectOnStart.empty()) {
        std::vector<engine::Ref<InjectedMono>> round;
        round.swap(_injectOnStart);
        for (const engine::Ref<InjectedMono>& ref : round)
            RunStep(ref.Get(), "OnSyncStart", &InjectedMono::OnSyncStart);
        for (const engine::Ref<InjectedMono>& ref : round)
            RunStep(ref.Get(), "OnSyncAfterStart", &InjectedMono::OnSyncStartInternal);
    }
    _wasStart = true;
}

}  // namespace framework
