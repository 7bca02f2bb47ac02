// limber: the game. Plays in a window by default; headless runs (tests,
// benchmarks, the autoplay demo) simulate time at a fixed frame rate.
#include <signal.h>
#include <CLI/CLI.hpp>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "editor/ContentResave.h"
#include "editor/EditorApp.h"
#include "engine/app/AuthoringRunner.h"
#include "engine/app/Host.h"
#include "engine/app/RenderLoop.h"
#include "engine/app/StopSignal.h"
#include "engine/app/Window.h"
#include "engine/core/Log.h"
#include "engine/render/Screen.h"
#include "engine/ui/Font.h"

// Leak checking in sanitizer builds: libdbus, which SDL opens while probing
// desktop video drivers, keeps allocations for the life of the process by
// design; they are not ours to free.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}

namespace {

// Finite and above zero: NaN passes every comparison-based check, and an
// infinite or negative frame time stops time or runs it backwards.
CLI::Validator PositiveSeconds(std::string what) {
    return CLI::Validator(
        [what](std::string& text) -> std::string {
            double value = 0;
            const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
            if (text.empty() || ec != std::errc{} || end != text.data() + text.size() ||
                !std::isfinite(value) || value <= 0)
                return "expected " + what + " in seconds, a finite number above 0, got \"" + text + "\"";
            return {};
        },
        "SECONDS > 0");
}
const CLI::Validator kFrameTime = PositiveSeconds("a frame time");
const CLI::Validator kStallTime = PositiveSeconds("a time");

// The whole text as a number 0 to 2^64 - 1: no sign, no blank, nothing
// wrapped round.
const CLI::Validator kSeed(
    [](std::string& text) -> std::string {
        uint64_t value = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (text.empty() || ec != std::errc{} || end != text.data() + text.size())
            return "expected a whole number from 0 to 18446744073709551615, got \"" + text + "\"";
        return {};
    },
    "0..18446744073709551615");

// A count of levels, 1 or more, as the whole text.
const CLI::Validator kLevelCount(
    [](std::string& text) -> std::string {
        int value = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (text.empty() || ec != std::errc{} || end != text.data() + text.size() || value < 1)
            return "expected a number of levels, 1 or more, got \"" + text + "\"";
        return {};
    },
    "LEVELS >= 1");

// "WIDTHxHEIGHT" in screen points, each 1..8192.
bool ParseSize(const std::string& text, int& width, int& height) {
    const size_t x = text.find('x');
    if (x == std::string::npos)
        return false;
    auto number = [](const char* first, const char* last, int& out) {
        const auto [end, ec] = std::from_chars(first, last, out);
        return ec == std::errc{} && end == last && out >= 1 && out <= 8192;
    };
    return number(text.data(), text.data() + x, width) &&
           number(text.data() + x + 1, text.data() + text.size(), height);
}

const CLI::Validator kSize(
    [](std::string& text) -> std::string {
        int w = 0, h = 0;
        return ParseSize(text, w, h) ? std::string()
                                     : "expected WIDTHxHEIGHT with each from 1 to 8192, got \"" + text + "\"";
    },
    "WIDTHxHEIGHT");

}  // namespace

int main(int argc, char** argv) {
    // A closed standard output (the log read through `| head`) must not end
    // the run before its prefs are saved: writes there fail quietly instead.
    ::signal(SIGPIPE, SIG_IGN);
    engine::app::InstallStopSignalHandlers();

    engine::app::HostOptions options;
    CLI::App cli{"Limber: a pose-puzzle game. Drag the figure's limbs onto the targets."};
    cli.add_flag("--headless", options.headless, "Run without a window, on simulated time");
    int64_t frames = -1;
    cli.add_option("--frames", frames, "Number of frames to run (headless default: 600)")
        ->check(CLI::NonNegativeNumber);
    cli.add_option("--fixed-dt", options.fixedDt, "Frame time of headless runs in seconds")
        ->default_val(1.0 / 60.0)
        ->check(kFrameTime);
    cli.add_option("--autoplay", options.autoplayLevels,
                   "Play levels by themselves: every level of the sequence once, or LEVELS of them; "
                   "prints one line per level won and exits 0 only when all were won")
        ->expected(0, 1)
        ->check(kLevelCount);
    cli.add_option(
           "--stall-after", options.stallSeconds,
           "With --autoplay: end the run as failed after this many simulated seconds without a level won")
        ->default_val(engine::app::HostOptions::DefaultStallSeconds)
        ->check(kStallTime);
    cli.add_option("--input", options.inputFile, "Scripted pointer and key events by frame (JSON lines)");
    cli.add_option("--remote", options.remote, "Remote configuration value KEY=VALUE (repeatable)");
    cli.add_option("--ads", options.ads, "Advert stand-in settings KEY=VALUE,...");
    cli.add_option("--seed", options.seed, "Seed of the random generator")->check(kSeed);
    cli.add_option("--data-dir", options.dataDir, "User data folder (default: $XDG_DATA_HOME/limber)");
    cli.add_option("--content", options.contentDir, "Content folder")->check(CLI::ExistingDirectory);
    cli.add_option("--scene", options.scene, "Start from this scene (path inside the content folder)");
    CLI::Option* screenshot =
        cli.add_option("--screenshot", options.screenshot, "Write a PNG of frame --at-frame to this file");
    cli.add_option("--at-frame", options.screenshotFrame, "Frame of the screenshot (from 1)")
        ->default_val(2)
        ->check(CLI::PositiveNumber)
        ->needs(screenshot);
    std::string size;
    cli.add_option("--size", size,
                   "Window (or headless screen) size in points, e.g. 360x800 (default 540x960; a headless "
                   "run without a screenshot computes its screen at 1280x720)")
        ->check(kSize);
    cli.add_flag("--editor", options.editor, "Open the level editor");
    bool resave = false;
    cli.add_flag("--resave", resave,
                 "With --editor: load every scene and asset of the content folder and save it back")
        ->needs("--editor");
    cli.add_option("--log-file", options.logFile, "Also write the log to this file");
    std::filesystem::path authorScript;
    CLI::Option* author =
        cli.add_option("--author", authorScript,
                       "Build content: run this authoring script (JSON) headless and save the "
                       "scenes and data assets its steps change (see docs/ARCHITECTURE.md)")
            ->check(CLI::ExistingFile);
    bool authorCheck = false;
    cli.add_flag("--check", authorCheck,
                 "With --author: write nothing; fail, naming the files, when any would change")
        ->needs(author);
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return cli.exit(e);
    }
    options.autoplay = cli.count("--autoplay") > 0;
    if (cli.count("--frames") > 0)
        options.frames = frames;

    auto console = std::make_shared<engine::ConsoleSink>();
    engine::Log::AddSink(console);
    if (!authorScript.empty()) {
        const engine::app::AuthoringReport report =
            engine::app::RunAuthoringScript(authorScript, authorCheck, options);
        if (!report.ok && report.check && !report.error.empty())
            engine::Log::Error("The content is not what {} makes: {}", authorScript.string(), report.error);
        engine::Log::Info(report.Line());
        engine::Log::RemoveSink(console);
        return report.ok ? 0 : 1;
    }
    if (resave) {
        const std::filesystem::path root =
            options.contentDir.empty() ? std::filesystem::path(LIMBER_CONTENT_DIR) : options.contentDir;
        const editor::ResaveReport report = editor::ResaveContent(root, editor::ResaveMode::Write);
        for (const std::string& path : report.changed)
            engine::Log::Info("resave: rewrote " + path);
        for (const std::string& error : report.errors)
            engine::Log::Error("resave: " + error);
        engine::Log::Info("resave: " + std::to_string(report.scenes) + " scenes, " +
                          std::to_string(report.assets) + " assets, " +
                          std::to_string(report.changed.size()) + " changed, " +
                          std::to_string(report.errors.size()) + " failed");
        engine::Log::RemoveSink(console);
        return report.Ok() ? 0 : 1;
    }
    if (options.editor) {
        // The editor draws its panels in a window of its own size; with no
        // display it runs offscreen (screenshots, scripted checks).
        engine::app::WindowOptions editorWindow;
        editorWindow.title = "Limber editor";
        editorWindow.width = 1280;
        editorWindow.height = 720;
        if (!size.empty())
            ParseSize(size, editorWindow.width, editorWindow.height);
        editorWindow.offscreen = options.headless || !engine::app::Window::DisplayAvailable();
        options.headless = editorWindow.offscreen;
        std::string error;
        std::unique_ptr<engine::app::Window> window = engine::app::Window::Create(editorWindow, error);
        int code = 1;
        if (!window) {
            engine::Log::Error("The editor needs a GL window: " + error);
        } else {
            engine::app::Host host(options);
            if (host.Init()) {
                code = editor::RunEditor(host, *window, options.scene, options.frames.value_or(-1),
                                         options.screenshot, options.screenshotFrame);
            }
        }
        engine::Log::RemoveSink(console);
        return code;
    }
    // A window when a display can show one; otherwise headless, saying so.
    // Headless runs render only for a screenshot, offscreen. Text glyphs are
    // rendered meanwhile, off the way to the first frame.
    if (!options.headless || !options.screenshot.empty())
        engine::Font::PrebakeInBackground();
    std::unique_ptr<engine::app::Window> window;
    engine::app::WindowOptions windowOptions;
    if (!size.empty()) {
        ParseSize(size, windowOptions.width, windowOptions.height);
        // Without a window the screen maths still runs at the asked size.
        engine::Screen::SetSize(windowOptions.width, windowOptions.height);
    }
    if (!options.headless) {
        std::string error = "no display found (DISPLAY and WAYLAND_DISPLAY are unset)";
        if (engine::app::Window::DisplayAvailable())
            window = engine::app::Window::Create(windowOptions, error);
        if (!window) {
            engine::Log::Info("No window: {}; running headless", error);
            options.headless = true;
        }
    }
    bool screenshotFailed = false;
    if (options.headless && !options.screenshot.empty()) {
        engine::app::WindowOptions offscreen = windowOptions;
        offscreen.offscreen = true;
        std::string error;
        window = engine::app::Window::Create(offscreen, error);
        if (!window) {
            engine::Log::Error("Screenshot not possible: {}", error);
            screenshotFailed = true;
        }
    }

    engine::app::RunSummary summary;
    bool shownInWindow = false;
    {
        engine::app::Host host(options);
        if (!host.Init()) {
            summary = host.Run();  // not initialised: a failed summary saying why
            if (window) {
                window->ShowError(summary.error);
                shownInWindow = true;
            }
        } else {
            std::unique_ptr<engine::app::RenderLoop> render;
            if (window) {
                render = std::make_unique<engine::app::RenderLoop>(host, std::move(window));
                if (!options.screenshot.empty())
                    render->RequestScreenshot(options.screenshot, options.screenshotFrame);
            }
            summary = host.Run();
            if (render && !render->ScreenshotDone())
                screenshotFailed = true;
            // A window that closes by itself must say why, where its player looks.
            if (render && !summary.ok && !shownInWindow) {
                render->GetWindow().ShowError(summary.error);
                shownInWindow = true;
            }
        }
        // The host goes here, and with it the last prefs write: the summary
        // below then covers everything the run did.
    }
    if (screenshotFailed) {
        engine::Log::Error("The screenshot {} was not written", options.screenshot.string());
        summary.Fail("The screenshot " + options.screenshot.string() + " was not written");
    }
    engine::Log::Info(summary.Line());
    const int code = summary.ok ? 0 : 1;
    engine::Log::RemoveSink(console);
    return code;
}
