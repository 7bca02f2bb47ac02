// The cost of an editor frame with a level open, on this machine's software
// GL (llvmpipe without a GPU), in an offscreen 1280x720 window.
//
// BM_EditorFrame/<level>: one frame of the editor in edit mode: the window's
// events, the scene drawn at the scene view's size, every panel (hierarchy,
// inspector of the selected system entity, assets, log), presented, waiting
// for the GL to finish. Goal: 60 frames per second (16.7 ms).
// BM_EditorPosingFrame: the same on the rope level while posing, with the
// physics and the ropes stepping under the frame.
// Baseline BM_LevelFrame/<level>: the game's own frame of the same level
// without the editor: stepped, drawn at the full 1280x720 and presented.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "BenchWindow.h"
#include "editor/EditorApp.h"
#include "editor/EditorSession.h"
#include "engine/app/Host.h"
#include "engine/app/RenderLoop.h"
#include "engine/core/EngineContext.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/render/Screen.h"

namespace fs = std::filesystem;

namespace {

const char* const kLevels[] = {"scenes/pose_level_05.json", "scenes/rope_level_08.json"};

struct Run {
    fs::path data = fs::temp_directory_path() / ("limber-editor-bench-" + std::to_string(::getpid()));
    std::unique_ptr<engine::app::Host> host;

    explicit Run(const std::string& scene) {
        fs::remove_all(data);
        engine::app::HostOptions options;
        options.headless = true;
        options.dataDir = data;
        options.scene = scene;
        host = std::make_unique<engine::app::Host>(options);
        if (!host->Init())
            host.reset();
    }
    ~Run() {
        host.reset();
        fs::remove_all(data);
    }
};

void EditorFrames(benchmark::State& state, const std::string& scene, bool posing) {
    engine::app::Window* window = bench::BenchWindow();
    if (!window) {
        state.SkipWithError("no offscreen GL context");
        return;
    }
    Run run(scene);
    if (!run.host) {
        state.SkipWithError("the host did not start");
        return;
    }
    run.host->GetRuntime().Scenes().ApplyPendingLoad();
    editor::EditorApp app(*run.host, *window, scene);
    {
        engine::EngineContext::Use use(run.host->Engine());
        editor::EditorSession& session = app.Session();
        engine::Scene* opened = session.GetScene();
        if (!opened || opened->RootEntities().empty()) {
            state.SkipWithError("the level did not open");
            return;
        }
        session.Select(opened->RootEntities().front());  // the system entity: the longest inspector
        if (posing)
            session.BeginPose();
    }
    for (int i = 0; i < 30; ++i)  // glyphs, programs and textures made on first use
        app.Frame();
    for (auto _ : state) {
        app.Frame();
        glFinish();
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_EditorFrame(benchmark::State& state) {
    EditorFrames(state, kLevels[state.range(0)], false);
}
void BM_EditorPosingFrame(benchmark::State& state) {
    EditorFrames(state, kLevels[1], true);
}

void BM_LevelFrame(benchmark::State& state) {
    engine::app::Window* window = bench::BenchWindow();
    if (!window) {
        state.SkipWithError("no offscreen GL context");
        return;
    }
    engine::Screen::SetSize(window->DrawableWidth(), window->DrawableHeight());
    Run run(kLevels[state.range(0)]);
    if (!run.host) {
        state.SkipWithError("the host did not start");
        return;
    }
    engine::app::RenderLoop render(*run.host, *window);
    for (int i = 0; i < 30; ++i)
        run.host->StepFrame();
    for (auto _ : state) {
        run.host->StepFrame();
        glFinish();
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_LevelFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EditorFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EditorPosingFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
