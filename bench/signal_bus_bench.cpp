// Signal bus dispatch. Baseline: the same handlers called directly through a
// vector of std::function, the least a dispatcher can do per handler. Each
// handler does a little work that the compiler may not inline away, so the
// figures compare dispatch overhead against a realistic call.
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <vector>

#include "engine/reflect/Reflect.h"
#include "framework/signals/SignalBus.h"

namespace {

struct BenchSignal : framework::ISignal {
    int value = 0;
    float weight = 1.f;
};

class Receiver : public engine::Object {
  public:
    [[gnu::noinline]] void OnSignal(BenchSignal signal) {
        sum_ += static_cast<int64_t>(signal.value) * 3 + static_cast<int64_t>(signal.weight);
        benchmark::DoNotOptimize(sum_);
    }
    static void Reflect(engine::reflect::Registrar<Receiver>& r) { r.Sub("OnSignal", &Receiver::OnSignal); }

  private:
    int64_t sum_ = 0;
};
LIMBER_REFLECT_CLASS(Receiver, void);

std::vector<std::unique_ptr<Receiver>> MakeReceivers(int64_t count) {
    std::vector<std::unique_ptr<Receiver>> out;
    for (int64_t i = 0; i < count; ++i)
        out.push_back(std::make_unique<Receiver>());
    return out;
}

BenchSignal NextSignal(int& counter) {
    BenchSignal s;
    s.value = ++counter;
    return s;
}

void BM_DirectCall(benchmark::State& state) {
    auto receivers = MakeReceivers(state.range(0));
    std::vector<std::function<void(BenchSignal)>> calls;
    for (auto& r : receivers)
        calls.emplace_back([target = r.get()](BenchSignal s) { target->OnSignal(s); });
    int counter = 0;
    for (auto _ : state) {
        const BenchSignal s = NextSignal(counter);
        for (const auto& call : calls)
            call(s);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DirectCall)->Arg(1)->Arg(8)->Arg(64);

// Handlers subscribed in code with the typed Sub.
void BM_SignalFire(benchmark::State& state) {
    auto receivers = MakeReceivers(state.range(0));
    framework::SignalBus bus;
    for (auto& r : receivers)
        bus.Sub<BenchSignal>(r.get(), &Receiver::OnSignal);
    int counter = 0;
    for (auto _ : state)
        bus.Fire(NextSignal(counter));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SignalFire)->Arg(1)->Arg(8)->Arg(64);

// Handlers marked `Sub`, subscribed the way the container does.
void BM_SignalFireMarked(benchmark::State& state) {
    auto receivers = MakeReceivers(state.range(0));
    const auto* info = engine::reflect::TypeRegistry::Instance().Find(typeid(Receiver));
    const engine::reflect::HandlerInfo* handler = &info->handlers.front();
    framework::SignalBus bus;
    for (auto& r : receivers)
        bus.Sub(typeid(BenchSignal), r.get(), handler);
    int counter = 0;
    for (auto _ : state)
        bus.Fire(NextSignal(counter));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SignalFireMarked)->Arg(1)->Arg(8)->Arg(64);

}  // namespace

BENCHMARK_MAIN();
