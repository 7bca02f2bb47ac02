// Scene start-up through the container: 10 000 injected components with four
// `In` marks each (plus the bus every injected component receives), from the
// creation hooks to the end of the first frame. Their class keeps its
// start-up steps at the defaults, so the container's first-frame pass has
// nothing to run for them; BM_InjectWithStartUpSteps is the same scene of a
// class that overrides OnSyncStart and OnSyncAfterStart, where the pass
// runs both on every one. Building the entities is not timed.
//
// Baseline: the same scene of plain components that fill the same four
// fields by hand in their creation hook, through the same engine lifecycle;
// the difference is what injection and the start-up passes cost. A second
// pair times the installer alone against assigning by hand.
#include <benchmark/benchmark.h>

#include <optional>

#include "engine/core/EngineContext.h"
#include "engine/core/Entity.h"
#include "engine/core/Runtime.h"
#include "framework/di/GeneralInstaller.h"
#include "framework/di/InjectedMono.h"
#include "framework/di/MonoDI.h"

namespace {

constexpr int kComponents = 10'000;

class ServiceA : public engine::Behaviour {};
class ServiceB : public engine::Behaviour {};
class ServiceC : public engine::Behaviour {};
class ServiceD : public engine::Behaviour {};

class InjectedClient : public framework::InjectedMono {
  public:
    static void Reflect(engine::reflect::Registrar<InjectedClient>& r) {
        r.In("_a", &InjectedClient::_a);
        r.In("_b", &InjectedClient::_b);
        r.In("_c", &InjectedClient::_c);
        r.In("_d", &InjectedClient::_d);
    }
    bool Filled() const { return _a && _b && _c && _d && _signalBus; }

  private:
    engine::Ref<ServiceA> _a;
    engine::Ref<ServiceB> _b;
    engine::Ref<ServiceC> _c;
    engine::Ref<ServiceD> _d;
};
LIMBER_REFLECT_CLASS(InjectedClient, framework::InjectedMono);

int64_t g_startUpSteps = 0;

class SteppedClient : public InjectedClient {
  protected:
    void OnSyncStart() override { ++g_startUpSteps; }
    void OnSyncAfterStart() override { ++g_startUpSteps; }
};
LIMBER_REFLECT_CLASS(SteppedClient, InjectedClient);

struct Services {
    ServiceA* a;
    ServiceB* b;
    ServiceC* c;
    ServiceD* d;
};
Services g_services;

class HandFilledClient : public engine::Behaviour {
  public:
    void Awake() override { Fill(); }
    [[gnu::noinline]] void Fill() {
        _a = g_services.a;
        _b = g_services.b;
        _c = g_services.c;
        _d = g_services.d;
    }
    bool Filled() const { return _a && _b && _c && _d; }

  private:
    engine::Ref<ServiceA> _a;
    engine::Ref<ServiceB> _b;
    engine::Ref<ServiceC> _c;
    engine::Ref<ServiceD> _d;
};

// The timed part, apart so a profiler can be pointed at it alone.
[[gnu::noinline]] void StartScene(std::optional<engine::Runtime::ActivationBatch>& batch,
                                  engine::Runtime& rt) {
    batch.reset();        // creation hooks: injection
    rt.Step(1.0 / 60.0);  // first frame: the start-up passes
}

template <typename Client>
void RunSceneStart(benchmark::State& state, bool withContainer) {
    int64_t filled = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            engine::EngineContext engine_;
            engine::Runtime& rt = engine_.GetRuntime();
            rt.Scenes().CreateScene("bench");
            std::vector<Client*> clients;
            clients.reserve(kComponents);
            {
                std::optional<engine::Runtime::ActivationBatch> batch(std::in_place, rt);
                engine::Entity* system = engine::Entity::Create("system");
                if (withContainer)
                    system->AddComponent<framework::MonoDI>();
                g_services = {system->AddComponent<ServiceA>(), system->AddComponent<ServiceB>(),
                              system->AddComponent<ServiceC>(), system->AddComponent<ServiceD>()};
                for (int i = 0; i < kComponents; ++i)
                    clients.push_back(engine::Entity::Create("client")->AddComponent<Client>());
                state.ResumeTiming();
                StartScene(batch, rt);
            }
            state.PauseTiming();
            for (Client* c : clients)
                filled += c->Filled() ? 1 : 0;
            rt.Scenes().UnloadAll();
        }
        state.ResumeTiming();
    }
    if (filled != static_cast<int64_t>(state.iterations()) * kComponents)
        state.SkipWithError("a component was left unfilled");
    state.SetItemsProcessed(state.iterations() * kComponents);
}

void BM_Inject(benchmark::State& state) {
    RunSceneStart<InjectedClient>(state, true);
}
BENCHMARK(BM_Inject)->Unit(benchmark::kMillisecond);

void BM_HandFilledBaseline(benchmark::State& state) {
    RunSceneStart<HandFilledClient>(state, false);
}
BENCHMARK(BM_HandFilledBaseline)->Unit(benchmark::kMillisecond);

void BM_InjectWithStartUpSteps(benchmark::State& state) {
    g_startUpSteps = 0;
    RunSceneStart<SteppedClient>(state, true);
    if (g_startUpSteps != 2 * static_cast<int64_t>(state.iterations()) * kComponents)
        state.SkipWithError("a start-up step was missed");
}
BENCHMARK(BM_InjectWithStartUpSteps)->Unit(benchmark::kMillisecond);

// The installer alone, on a scene built once: filling the marked fields of
// every component again and subscribing its handlers, without the engine's
// lifecycle around it. Baseline: assigning the four fields by hand.
template <typename Client, typename Fill>
void RunFillOnly(benchmark::State& state, bool withContainer, Fill fill) {
    engine::EngineContext engine_;
    engine::Runtime& rt = engine_.GetRuntime();
    rt.Scenes().CreateScene("bench");
    std::vector<Client*> clients;
    {
        engine::Runtime::ActivationBatch batch(rt);
        engine::Entity* system = engine::Entity::Create("system");
        if (withContainer)
            system->AddComponent<framework::MonoDI>();
        g_services = {system->AddComponent<ServiceA>(), system->AddComponent<ServiceB>(),
                      system->AddComponent<ServiceC>(), system->AddComponent<ServiceD>()};
        for (int i = 0; i < kComponents; ++i)
            clients.push_back(engine::Entity::Create("client")->AddComponent<Client>());
    }
    for (auto _ : state) {
        for (Client* c : clients)
            fill(c);
    }
    state.SetItemsProcessed(state.iterations() * kComponents);
    rt.Scenes().UnloadAll();
}

void BM_InstallerOnly(benchmark::State& state) {
    framework::GeneralInstaller installer;
    RunFillOnly<InjectedClient>(state, true, [&](InjectedClient* c) {
        framework::MonoDI* container = framework::MonoDI::Instance();
        installer.Inject(c, container->ToInject());
        installer.SubscribeSignals(container->Signals(), c);
    });
}
BENCHMARK(BM_InstallerOnly)->Unit(benchmark::kMillisecond);

void BM_HandAssignOnly(benchmark::State& state) {
    RunFillOnly<HandFilledClient>(state, false, [](HandFilledClient* c) { c->Fill(); });
}
BENCHMARK(BM_HandAssignOnly)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
