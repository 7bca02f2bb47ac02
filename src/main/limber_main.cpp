// limber: the game. Plays in a window by default; headless runs (tests,
// benchmarks, the autoplay demo) simulate time at a fixed frame rate.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <memory>
#include <string>

#include "engine/app/Host.h"
#include "engine/app/RenderLoop.h"
#include "engine/app/Window.h"
#include "engine/core/Log.h"

// Leak checking in sanitizer builds: libdbus, which SDL opens while probing
// desktop video drivers, keeps allocations for the life of the process by
// design; they are not ours to free.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}

int main(int argc, char** argv) {
    engine::app::HostOptions options;
    CLI::App cli{"Limber: a pose-puzzle game. Drag the figure's limbs onto the targets."};
    cli.add_flag("--headless", options.headless, "Run without a window, on simulated time");
    int64_t frames = -1;
    cli.add_option("--frames", frames, "Number of frames to run (headless default: 600)");
    cli.add_option("--fixed-dt", options.fixedDt, "Frame time of headless runs in seconds")
        ->default_val(1.0 / 60.0)
        ->check(CLI::PositiveNumber);
    cli.add_option("--autoplay", options.autoplayLevels, "Play levels by themselves (optionally: how many)")
        ->expected(0, 1);
    cli.add_option("--input", options.inputFile, "Scripted pointer and key events by frame (JSON lines)");
    cli.add_option("--remote", options.remote, "Remote configuration value KEY=VALUE (repeatable)");
    cli.add_option("--ads", options.ads, "Advert stand-in settings KEY=VALUE,...");
    cli.add_option("--seed", options.seed, "Seed of the random generator");
    cli.add_option("--data-dir", options.dataDir, "User data folder (default: $XDG_DATA_HOME/limber)");
    cli.add_option("--content", options.contentDir, "Content folder")->check(CLI::ExistingDirectory);
    cli.add_option("--scene", options.scene, "Start from this scene (path inside the content folder)");
    cli.add_option("--screenshot", options.screenshot, "Write a PNG of frame --at-frame to this file");
    cli.add_option("--at-frame", options.screenshotFrame, "Frame of the screenshot")->default_val(2);
    cli.add_flag("--editor", options.editor, "Open the level editor");
    cli.add_option("--log-file", options.logFile, "Also write the log to this file");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return cli.exit(e);
    }
    options.autoplay = cli.count("--autoplay") > 0;
    if (frames >= 0)
        options.frames = frames;

    auto console = std::make_shared<engine::ConsoleSink>();
    engine::Log::AddSink(console);
    // Accepted so scripts written for later builds keep working, but said
    // out loud: a flag that silently does nothing misleads whoever passed it.
    if (options.editor)
        engine::Log::Warning("The level editor is not part of this build; starting the game instead");
    if (options.autoplay)
        engine::Log::Warning(
            "Autoplay needs the game versions' levels, which this build does not have yet; "
            "the run plays the placeholder levels without input");
    // A window when a display can show one; otherwise headless, saying so.
    // Headless runs render only for a screenshot, offscreen.
    std::unique_ptr<engine::app::Window> window;
    if (!options.headless) {
        std::string error = "no display found (DISPLAY and WAYLAND_DISPLAY are unset)";
        if (engine::app::Window::DisplayAvailable())
            window = engine::app::Window::Create(engine::app::WindowOptions{}, error);
        if (!window) {
            engine::Log::Info("No window: {}; running headless", error);
            options.headless = true;
        }
    }
    bool screenshotFailed = false;
    if (options.headless && !options.screenshot.empty()) {
        engine::app::WindowOptions offscreen;
        offscreen.offscreen = true;
        std::string error;
        window = engine::app::Window::Create(offscreen, error);
        if (!window) {
            engine::Log::Error("Screenshot not possible: {}", error);
            screenshotFailed = true;
        }
    }

    int code = 0;
    {
        engine::app::Host host(options);
        if (!host.Init()) {
            code = 1;
        } else {
            std::unique_ptr<engine::app::RenderLoop> render;
            if (window) {
                render = std::make_unique<engine::app::RenderLoop>(host, std::move(window));
                if (!options.screenshot.empty())
                    render->RequestScreenshot(options.screenshot, options.screenshotFrame);
            }
            const engine::app::RunSummary summary = host.Run();
            engine::Log::Info(summary.Line());
            code = summary.ok ? 0 : 1;
            if (render && !render->ScreenshotDone())
                screenshotFailed = true;
        }
    }
    if (screenshotFailed) {
        engine::Log::Error("The screenshot {} was not written", options.screenshot.string());
        code = 1;
    }
    engine::Log::RemoveSink(console);
    return code;
}
