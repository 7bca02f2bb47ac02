// Rendering costs on this machine's GL (llvmpipe without a GPU).
//
// Frame time: the showcase scene (lit capsule figure, translucent copy,
// circles, two rope ribbons, a particle burst, a panel with text and
// buttons) stepped and drawn at 1280x720 into an offscreen window, as the
// game draws (straight into the window single-sampled, into an image copied
// to it with samples), and presented, waiting for the GL to finish each
// frame. Baseline: the same
// frame with only a camera clearing the screen. Goal: 60 frames per second.
//
// Start-up: the `limber` executable started on the showcase scene, and on the game's own start (its first
// scene), with a screenshot asked for, timed from the fork to its "First frame presented" line, with the GL's
// shader cache warm (filled by an untimed start first) and cold (MESA_SHADER_CACHE_DISABLE=true: every
// program compiled afresh). Goals: under 150 ms warm, under 400 ms cold. Baseline: the same start without
// rendering, to its summary line.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "BenchWindow.h"
#include "engine/app/Window.h"
#include "engine/content/ContentLibrary.h"
#include "engine/core/EngineContext.h"
#include "engine/core/Entity.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Screen.h"

using namespace engine;

namespace {

using bench::BenchWindow;

void RunFrames(benchmark::State& state, bool showcase) {
    app::Window* window = BenchWindow();
    if (!window) {
        state.SkipWithError("no offscreen GL context");
        return;
    }
    QualitySettings::SetAntiAliasing(static_cast<int>(state.range(0)));
    engine::EngineContext engine_;
    engine::Runtime& runtime = engine_.GetRuntime();
    content::ContentLibrary library(LIMBER_CONTENT_DIR);
    library.Install(runtime.Scenes());
    if (showcase) {
        if (!runtime.Scenes().LoadNow("scenes/showcase.json")) {
            state.SkipWithError("the showcase scene did not load");
            return;
        }
    } else {
        runtime.Scenes().CreateScene("empty");
        Entity::Create("Camera")->AddComponent<Camera>();
    }
    Screen::SetSize(1280, 720);
    RenderPipeline pipeline;
    // As the game draws: straight into the window where its framebuffer
    // allows (never with samples > 1, which keeps the image and its copy).
    if (window->HoldsScreenImage())
        pipeline.SetWindowSize(window->DrawableWidth(), window->DrawableHeight());
    runtime.AddHook(FramePhase::Render, [&] { pipeline.RenderFrame(); });
    for (int i = 0; i < 3; ++i)  // glyphs, textures and programs made on first use
        runtime.Step(1.0 / 60.0);
    for (auto _ : state) {
        runtime.Step(1.0 / 60.0);
        window->Present(pipeline.ScreenImage());
        glFinish();
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["draws"] = pipeline.LastStats().drawCalls + pipeline.LastStats().uiDrawCalls;
    runtime.Scenes().UnloadAll();
}

void BM_EmptyFrame(benchmark::State& state) {
    RunFrames(state, false);
}
void BM_ShowcaseFrame(benchmark::State& state) {
    RunFrames(state, true);
}
BENCHMARK(BM_EmptyFrame)->ArgName("samples")->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ShowcaseFrame)->ArgName("samples")->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// Runs the game binary and returns the seconds until a line containing
// `marker` appears on its output; negative on failure. `coldShaders`: with
// the GL's shader cache off, else on.
double SecondsToLine(const std::vector<std::string>& args, const std::string& marker, bool coldShaders) {
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        if (coldShaders)
            setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
        else
            unsetenv("MESA_SHADER_CACHE_DISABLE");
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(fds[1]);
    double seconds = -1;
    std::string buffer;
    char chunk[4096];
    ssize_t n = 0;
    while ((n = read(fds[0], chunk, sizeof chunk)) > 0) {
        buffer.append(chunk, static_cast<size_t>(n));
        if (seconds < 0 && buffer.find(marker) != std::string::npos)
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

std::filesystem::path GameBinary() {
    // bench/render_bench and src/main/limber share the build folder.
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "src" / "main" /
           "limber";
}

// `scene`: the scene to start in; empty: the game's own start.
void RunStart(benchmark::State& state, bool render, bool coldShaders, const std::string& scene) {
    const std::filesystem::path game = GameBinary();
    if (!std::filesystem::exists(game)) {
        state.SkipWithError("build the limber target first");
        return;
    }
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("limber-bench-" + std::to_string(getpid()));
    std::vector<std::string> args = {game.string(), "--headless", "--frames",
                                     "3",           "--data-dir", data.string()};
    if (!scene.empty())
        args.insert(args.end(), {"--scene", scene});
    if (render) {
        args.insert(args.end(), {"--screenshot", (data / "shot.png").string(), "--at-frame", "3"});
    }
    const std::string marker = render ? "First frame presented" : "frames run";
    if (!coldShaders && SecondsToLine(args, marker, false) < 0) {  // fills the cache
        state.SkipWithError("the game did not run to the expected line");
        return;
    }
    for (auto _ : state) {
        const double seconds = SecondsToLine(args, marker, coldShaders);
        if (seconds < 0) {
            state.SkipWithError("the game did not run to the expected line");
            break;
        }
        state.SetIterationTime(seconds);
    }
    std::filesystem::remove_all(data);
}

void BM_StartHeadlessNoRendering(benchmark::State& state) {
    RunStart(state, false, false, "scenes/showcase.json");
}
// Argument "cold": 1 with the shader cache off, 0 with it warm. The
// showcase: the busiest first frame the engine's sample scenes draw.
void BM_StartToFirstPresentedFrame(benchmark::State& state) {
    RunStart(state, true, state.range(0) != 0, "scenes/showcase.json");
}
// What a player waits for: the game's own start, to its first scene's frame.
void BM_GameStartToFirstPresentedFrame(benchmark::State& state) {
    RunStart(state, true, state.range(0) != 0, "");
}
// Both start benchmarks: warm and cold cache, each start timed by hand.
void StartRuns(benchmark::internal::Benchmark* b) {
    b->ArgName("cold")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
}
BENCHMARK(BM_StartHeadlessNoRendering)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_StartToFirstPresentedFrame)->Apply(StartRuns);
BENCHMARK(BM_GameStartToFirstPresentedFrame)->Apply(StartRuns);

}  // namespace

BENCHMARK_MAIN();
