// A second-version level's frame cost on this machine.
//
// BM_RopeLevelFrame: the level scene (the ragdoll hanging from four ropes,
// target circles, menus), started by a tap as a player starts it, stepped with
// physics and drawn at 1280x720 into an offscreen context on the software
// GL, presented and waited for. Goal: 60 frames per second.
// BM_RopeLevelHeadlessFrame: the same level stepped without drawing.
// Goal: under 0.5 ms a frame.
//
// Baselines, in the same run: a scene with only a camera, drawn and not.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <memory>
#include <string>

#include "BenchWindow.h"
#include "engine/app/Window.h"
#include "engine/content/ContentLibrary.h"
#include "engine/core/EngineContext.h"
#include "engine/core/Entity.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Screen.h"

using namespace engine;

namespace {

// The level measured: the longest second-version level.
constexpr const char* kLevel = "scenes/rope_level_08.json";
constexpr double kFrame = 1.0 / 60.0;

using bench::BenchWindow;

void RunFrames(benchmark::State& state, bool level, bool draw) {
    app::Window* window = draw ? BenchWindow() : nullptr;
    if (draw && !window) {
        state.SkipWithError("no offscreen GL context");
        return;
    }
    EngineContext engine_;
    Runtime& runtime = engine_.GetRuntime();
    content::ContentLibrary library(LIMBER_CONTENT_DIR);
    library.Install(runtime.Scenes());
    if (level) {
        if (!runtime.Scenes().LoadNow(kLevel)) {
            state.SkipWithError("the level did not load");
            return;
        }
    } else {
        runtime.Scenes().CreateScene("empty");
        Entity::Create("Camera")->AddComponent<Camera>();
    }
    Screen::SetSize(1280, 720);
    RenderPipeline pipeline;
    if (draw)
        runtime.AddHook(FramePhase::Render, [&] { pipeline.RenderFrame(); });
    InputState& input = engine_.Get<InputState>();
    runtime.AddHook(FramePhase::Input, [&] { input.BeginFrame(); });
    for (int i = 0; i < 10; ++i)  // the container's start-up pass, the menu's appearance
        runtime.Step(kFrame);
    if (level) {
        // The player's start tap, which also takes the start menu away.
        input.OnPointerDown(640, 360);
        runtime.Step(kFrame);
        input.OnPointerUp(640, 360);
    }
    // The figure settles on its ropes, detection starts, and glyphs,
    // textures and programs are made on first use.
    for (int i = 0; i < 60; ++i)
        runtime.Step(kFrame);
    // The drawing of those frames is queued, not done: finish it here, or
    // the first measured frame pays for all of them.
    if (draw)
        glFinish();
    for (auto _ : state) {
        runtime.Step(kFrame);
        if (draw) {
            window->Present(pipeline.ScreenImage());
            glFinish();
        }
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    runtime.Scenes().UnloadAll();
}

void BM_EmptyLevelFrame(benchmark::State& state) {
    RunFrames(state, false, true);
}
void BM_RopeLevelFrame(benchmark::State& state) {
    RunFrames(state, true, true);
}
void BM_EmptyLevelHeadlessFrame(benchmark::State& state) {
    RunFrames(state, false, false);
}
void BM_RopeLevelHeadlessFrame(benchmark::State& state) {
    RunFrames(state, true, false);
}
BENCHMARK(BM_EmptyLevelFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RopeLevelFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EmptyLevelHeadlessFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_RopeLevelHeadlessFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
