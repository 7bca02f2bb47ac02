#include "engine/app/Host.h"

#include <cstdlib>
#include <map>
#include <system_error>

#include "engine/content/ContentLibrary.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/EventSystem.h"

namespace engine::app {
namespace {

Host* g_host = nullptr;

std::map<std::string, Host::StartupHook>& StartupHooks() {
    static std::map<std::string, Host::StartupHook> hooks;
    return hooks;
}

}  // namespace

std::filesystem::path DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "limber";
    if (const char* home = std::getenv("HOME"); home && *home) {
        return std::filesystem::path(home) / ".local" / "share" / "limber";
    }
    return std::filesystem::current_path() / "limber-data";
}

std::string RunSummary::Line() const {
    return fmt::format("limber: {} frames run, scene \"{}\", {:.3f} s simulated{}", frames, scene,
                       simulatedSeconds, ok ? "" : ", ended with errors");
}

Host::Host(HostOptions options) : options_(std::move(options)) {}

Host::~Host() {
    if (runtime_) {
        Runtime::SetCurrent(runtime_.get());
        runtime_->Scenes().UnloadAll();
    }
    if (prefs_)
        prefs_->Flush();
    runtime_.reset();
    if (input_)
        Input::SetCurrent(nullptr);
    if (prefs_)
        Prefs::SetCurrent(nullptr);
    if (content_ && &content::ContentLibrary::Current() == content_.get())
        content::ContentLibrary::SetCurrent(nullptr);
    if (clock_)
        Clock::SetCurrent(nullptr);
    if (console_)
        Log::RemoveSink(console_);
    if (fileLog_)
        Log::RemoveSink(fileLog_);
    if (g_host == this)
        g_host = nullptr;
}

Host* Host::Current() {
    return g_host;
}

bool Host::RegisterStartupHook(const std::string& name, StartupHook hook) {
    StartupHooks()[name] = std::move(hook);
    return true;
}

void Host::AddLoopHook(std::function<void()> before, std::function<void()> after) {
    loopHooks_.emplace_back(std::move(before), std::move(after));
}

bool Host::Init() {
    g_host = this;
    if (!options_.logFile.empty()) {
        fileLog_ = std::make_shared<FileSink>(options_.logFile.string());
        if (!fileLog_->IsOpen()) {
            std::fprintf(stderr, "limber: cannot write the log file %s\n", options_.logFile.c_str());
            fileLog_.reset();
        } else {
            Log::AddSink(fileLog_);
        }
    }

    dataDir_ = options_.dataDir.empty() ? DefaultDataDir() : options_.dataDir;
    std::error_code ec;
    std::filesystem::create_directories(dataDir_, ec);
    if (ec) {
        Log::Error("The data folder {} couldn't be created: {}", dataDir_.string(), ec.message());
        return false;
    }

    // Same content, seed and input: same run. Ids and random numbers start
    // over, and headless time is simulated.
    Object::ResetInstanceIds();
    Random::Global().InitState(options_.seed);
    runtime_ = std::make_unique<Runtime>();
    Runtime::SetCurrent(runtime_.get());
    if (options_.headless) {
        clock_ = std::make_shared<VirtualClock>();
        Clock::SetCurrent(clock_);
        runtime_->SetVirtualClock(clock_);
    }

    prefs_ = std::make_unique<Prefs>(dataDir_);
    Prefs::SetCurrent(prefs_.get());
    input_ = std::make_unique<InputState>();
    Input::SetCurrent(input_.get());
    if (!options_.inputFile.empty()) {
        script_ = std::make_unique<ScriptedInput>();
        if (const Status loaded = script_->Load(options_.inputFile); !loaded) {
            Log::Error("The input script couldn't be read: {}", loaded.error());
            return false;
        }
    }
    runtime_->AddHook(FramePhase::Input, [this] {
        if (script_)
            script_->Feed(runtime_->Time().frameCount, *input_);
        input_->BeginFrame();
    });
    // Presses and clicks on the user interface, once the frame's input is fixed.
    runtime_->AddHook(FramePhase::Input, [this] { EventSystem::Current().Process(*input_); });
    runtime_->AddHook(FramePhase::EndOfFrame, [this] { prefs_->Flush(); });

    const std::filesystem::path contentDir =
        options_.contentDir.empty() ? std::filesystem::path(LIMBER_CONTENT_DIR) : options_.contentDir;
    content_ = std::make_unique<content::ContentLibrary>(contentDir);
    content::ContentLibrary::SetCurrent(content_.get());
    content_->Install(runtime_->Scenes());

    for (auto& [name, hook] : StartupHooks()) {
        GuardedCall("Start-up hook", nullptr, [&] { hook(*this); });
    }

    if (!options_.scene.empty()) {
        runtime_->Scenes().LoadScene(options_.scene);
    } else if (runtime_->Scenes().BuildList().empty()) {
        Log::Error("{}: the build list names no scene to start from", (contentDir / "build.json").string());
        return false;
    } else {
        runtime_->Scenes().LoadScene(0);
    }
    initialised_ = true;
    return true;
}

void Host::StepFrame() {
    for (auto& hook : loopHooks_) {
        if (hook.first)
            hook.first();
    }
    // Window runs move with the wall clock; headless runs simulate time.
    double dt = options_.fixedDt;
    if (!options_.headless) {
        const double now = RealClock().MonotonicSeconds();
        if (lastFrameSeconds_ >= 0)
            dt = now - lastFrameSeconds_;
        lastFrameSeconds_ = now;
    }
    runtime_->Step(dt);
    for (auto& hook : loopHooks_) {
        if (hook.second)
            hook.second();
    }
}

RunSummary Host::Run() {
    RunSummary summary;
    if (!initialised_) {
        summary.ok = false;
        return summary;
    }
    const int64_t budget =
        options_.frames.value_or(options_.headless ? HostOptions::DefaultHeadlessFrames : -1);
    while (!quitRequested_ && (budget < 0 || summary.frames < budget)) {
        StepFrame();
        ++summary.frames;
    }
    prefs_->Flush();
    Scene* scene = runtime_->Scenes().ActiveScene();
    summary.scene = scene ? scene->Name() : std::string();
    summary.simulatedSeconds = runtime_->Time().unscaledTime;
    return summary;
}

}  // namespace engine::app
