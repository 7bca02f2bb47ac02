// Routine scheduler costs. Baseline: resuming the same coroutines directly
// from a vector, the least any scheduler can do per wake-up.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/routine/Scheduler.h"

using namespace engine;

namespace {

int g_sink = 0;

Routine SleepLong(float seconds) {
    co_await Seconds{seconds};
    ++g_sink;
}

Routine WakeEveryFrame() {
    while (true) {
        co_await NextFrame{};
        ++g_sink;
    }
}

Routine WakeEverySecond() {
    while (true) {
        co_await Seconds{0.f};
        ++g_sink;
    }
}

// A frame in which nothing is due, with `pending` delayed waits in the heap
// (wake times far beyond any number of iterations the run may take).
void BM_FrameNothingDue(benchmark::State& state) {
    RoutineScheduler scheduler;
    const auto pending = static_cast<int>(state.range(0));
    for (int i = 0; i < pending; ++i)
        scheduler.Start(SleepLong(1.0e7f + static_cast<float>(i)), nullptr);
    double now = 0;
    scheduler.BeginFrame(now);
    scheduler.EndFrame();
    for (auto _ : state) {
        now += 1.0 / 60.0;
        scheduler.BeginFrame(now);
        scheduler.RunFixedStep();
        scheduler.RunFrameStep();
        scheduler.RunEndOfFrame();
        scheduler.EndFrame();
    }
    state.counters["pending"] = static_cast<double>(scheduler.PendingDelayed());
}
BENCHMARK(BM_FrameNothingDue)->Arg(10'000)->Arg(100'000);

// Every routine wakes each frame through a zero-second delay (the heap path).
void BM_DelayedWakeUps(benchmark::State& state) {
    RoutineScheduler scheduler;
    const auto count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i)
        scheduler.Start(WakeEverySecond(), nullptr);
    double now = 0;
    for (auto _ : state) {
        now += 1.0 / 60.0;
        scheduler.BeginFrame(now);
        scheduler.RunFrameStep();
        scheduler.EndFrame();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_DelayedWakeUps)->Arg(10'000)->Arg(100'000);

// Every routine waits a frame (the list path).
void BM_NextFrameWakeUps(benchmark::State& state) {
    RoutineScheduler scheduler;
    const auto count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i)
        scheduler.Start(WakeEveryFrame(), nullptr);
    double now = 0;
    for (auto _ : state) {
        now += 1.0 / 60.0;
        scheduler.BeginFrame(now);
        scheduler.RunFrameStep();
        scheduler.EndFrame();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_NextFrameWakeUps)->Arg(10'000)->Arg(100'000);

// Baseline: the same wake-ups as plain coroutine resumes.
struct Bare {
    struct promise_type {
        Bare get_return_object() { return {std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() {}
    };
    std::coroutine_handle<promise_type> h;
};

Bare BareLoop() {
    while (true) {
        co_await std::suspend_always{};
        ++g_sink;
    }
}

void BM_BaselineDirectResume(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    std::vector<std::coroutine_handle<Bare::promise_type>> handles;
    for (int i = 0; i < count; ++i)
        handles.push_back(BareLoop().h);
    for (auto _ : state) {
        for (auto h : handles)
            h.resume();
    }
    state.SetItemsProcessed(state.iterations() * count);
    for (auto h : handles)
        h.destroy();
}
BENCHMARK(BM_BaselineDirectResume)->Arg(10'000)->Arg(100'000);

}  // namespace

BENCHMARK_MAIN();
