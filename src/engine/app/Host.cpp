/*
 * Starts a run, steps it frame by frame and tears it down. Init goes through its steps in a fixed
 * order, and the first one that refuses leaves its message in initError_, which Run turns into a
 * failed summary. Run repeats StepFrame, and the hooks installed on the runtime carry driver and
 * script events into the input state and flush the prefs at the end of each frame. Failures inside
 * a frame are kept in members such as driverError_ and prefsSaveFailed_, and Run reads them
 * between frames or after the last one.
 */
#include "engine/app/Host.h"

#include <cstdlib>
#include <map>
#include <optional>
#include <system_error>

#include "engine/app/StopSignal.h"
#include "engine/content/ContentLibrary.h"
#include "engine/core/AtomicFile.h"
#include "engine/core/Clock.h"
#include "engine/core/EngineContext.h"
#include "engine/core/FileLock.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/prefs/Prefs.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/sdk/Sdks.h"
#include "engine/ui/EventSystem.h"

namespace engine::app {
namespace {

// Constructed on first use, so a static initialiser in another source file can register before
// this file's own statics exist.
std::map<std::string, Host::StartupHook>& StartupHooks() {
    static std::map<std::string, Host::StartupHook> hooks;
    return hooks;
}

// The lock every run of one data folder takes.
constexpr const char* kDataFolderLock = "limber.lock";

// Temporaries of atomic writes that a killed run left in the data folder.
// Only called with the folder's lock held, so no write of this folder can be
// under way.
void RemoveLeftTemporaries(const std::filesystem::path& dataDir) {
    // With an error code the iterator's constructor doesn't throw: a folder that cannot be opened
    // gives an empty loop.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dataDir, ec)) {
        const std::string name = entry.path().filename().string();
        // The last mark splits the name: "a.json.tmp.7" has it at 6, so IsTemporaryOf is asked
        // about "a.json". A name without the mark is skipped.
        const size_t mark = name.rfind(".tmp.");
        if (mark == std::string::npos || !IsTemporaryOf(name, name.substr(0, mark)))
            continue;
        // is_regular_file follows links, so the second test is what keeps a link to a regular file
        // from being removed.
        if (entry.is_regular_file(ec) && !entry.is_symlink(ec))
            std::filesystem::remove(entry.path(), ec);
    }
}

}  // namespace

// A variable that is set but empty counts as unset; otherwise an empty XDG_DATA_HOME would give
// the relative path "limber".
std::filesystem::path DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "limber";
    if (const char* home = std::getenv("HOME"); home && *home) {
        return std::filesystem::path(home) / ".local" / "share" / "limber";
    }
    return std::filesystem::current_path() / "limber-data";
}

// Three frames in scene "a" over 0.05 s read: limber: 3 frames run, scene "a", 0.050 s simulated.
std::string RunSummary::Line() const {
    return fmt::format("limber: {} frames run, scene \"{}\", {:.3f} s simulated{}", frames, scene,
                       simulatedSeconds, ok ? "" : ", ended with errors");
}

// The test has to come before the flag is cleared, since ok still being true is what marks the
// first failure.
void RunSummary::Fail(std::string message) {
    if (ok)
        error = std::move(message);
    ok = false;
}

Host::Host(HostOptions options) : options_(std::move(options)) {}

// Also runs after an Init that stopped early, so each member may still be null. prefs_ points into
// engine_, so the flush has to come before the engine is reset.
Host::~Host() {
    if (prefs_)
        prefs_->Flush();
    // The driver holds handles into the scenes; it goes while they exist.
    driver_.reset();
    // Scenes first, then the services, all in one place.
    engine_.reset();
    // Only now: the prefs store wrote its last bytes as it went.
    dataLock_.reset();
    // Removed last, so that what the teardown above logs still reaches the file.
    if (fileLog_)
        Log::RemoveSink(fileLog_);
}

// Logs before the move, which leaves the message unspecified. The constant false lets a step of
// Init log, record and fail in one return statement.
bool Host::Refuse(std::string message) {
    Log::Error(message);
    initError_ = std::move(message);
    return false;
}

Runtime& Host::GetRuntime() {
    return engine_->GetRuntime();
}

// A second hook under the same name replaces the first. The constant true lets a static
// initialiser make the call.
bool Host::RegisterStartupHook(const std::string& name, StartupHook hook) {
    StartupHooks()[name] = std::move(hook);
    return true;
}

// Either function may be empty; StepFrame tests each one. Don't call this from inside a loop hook:
// StepFrame is then iterating over the same vector, and growing it would invalidate the iteration.
void Host::AddLoopHook(std::function<void()> before, std::function<void()> after) {
    loopHooks_.emplace_back(std::move(before), std::move(after));
}

// The order carries dependencies: the log file comes first so that refusals reach it, the folder
// is locked before Prefs is built on it, and the content is installed before the SDK settings read
// its root.
bool Host::Init() {
    OpenLogFile();
    if (!CheckRegistration() || !PrepareDataFolder() || !BuildEngine())
        return false;
    InstallFrameHooks();
    InstallContent();
    BeginSdks();
    RunStartupHooks();
    if (!MakeDriver() || !LoadFirstScene())
        return false;
    // Set last, so Run refuses to play after an Init that stopped half-way.
    initialised_ = true;
    return true;
}

bool Host::CheckRegistration() {
    // Registration ran in static initialisers, where nothing could be logged;
    // a build with a fault there would load the wrong class from content.
    const auto faults = reflect::TypeRegistry::Instance().Faults();
    if (faults.empty())
        return true;
    for (const reflect::RegistrationFault& fault : faults)
        Log::Error("Class registration: {}", fault.message);
    return Refuse(
        fmt::format("limber does not start while class registration has faults ({})", faults.size()));
}

// A log file that cannot be opened doesn't stop the run. The pointer is cleared so that the
// destructor doesn't remove a sink that was not added.
void Host::OpenLogFile() {
    if (options_.logFile.empty())
        return;
    fileLog_ = std::make_shared<FileSink>(options_.logFile.string());
    if (!fileLog_->IsOpen()) {
        std::fprintf(stderr, "limber: cannot write the log file %s\n", options_.logFile.c_str());
        fileLog_.reset();
        return;
    }
    Log::AddSink(fileLog_);
}

bool Host::PrepareDataFolder() {
    dataDir_ = options_.dataDir.empty() ? DefaultDataDir() : options_.dataDir;
    std::error_code ec;
    // The return value is also false when the folder already exists, so the error code is what
    // tells failure.
    std::filesystem::create_directories(dataDir_, ec);
    if (ec)
        return Refuse(
            fmt::format("The data folder {} couldn't be created: {}", dataDir_.string(), ec.message()));
    Result<FileLock> lock = FileLock::Acquire(dataDir_ / kDataFolderLock, FileLock::Wait::No);
    if (!lock) {
        // A held lock gets its own message, but any other lock failure refuses as well: no run
        // goes on without the lock.
        if (lock.code() == std::errc::device_or_resource_busy)
            return Refuse(
                fmt::format("The data folder {} is in use by another limber run; this one does not start "
                            "so that neither writes over the other's files",
                            dataDir_.string()));
        return Refuse(
            fmt::format("The data folder {} cannot be locked: {}", dataDir_.string(), lock.error()));
    }
    dataLock_ = std::make_unique<FileLock>(std::move(*lock));
    RemoveLeftTemporaries(dataDir_);
    return true;
}

bool Host::BuildEngine() {
    // Same content, seed and input: same run. Ids and random numbers start
    // over, and headless time is simulated.
    Object::ResetInstanceIds();
    engine_ = std::make_unique<EngineContext>();
    engine_->GetRandom().InitState(options_.seed);
    if (options_.headless) {
        // The engine and its runtime share one virtual clock. In a window run clock_ stays null.
        clock_ = std::make_shared<VirtualClock>();
        engine_->SetClock(clock_);
        engine_->GetRuntime().SetVirtualClock(clock_);
    }
    prefs_ = &engine_->Provide(std::make_unique<Prefs>(dataDir_));
    input_ = &engine_->Provide(std::make_unique<InputState>());
    if (!options_.inputFile.empty()) {
        script_ = std::make_unique<ScriptedInput>();
        if (const Status loaded = script_->Load(options_.inputFile); !loaded)
            return Refuse(fmt::format("The input script couldn't be read: {}", loaded.error()));
    }
    return true;
}

void Host::InstallFrameHooks() {
    Runtime& runtime = engine_->GetRuntime();
    runtime.AddHook(FramePhase::Input, [this] {
        // Driver first, then script, both before BeginFrame, so that their events belong to this
        // frame's input.
        DriveFrame();
        if (script_)
            script_->Feed(engine_->GetRuntime().Time().frameCount, *input_);
        input_->BeginFrame();
    });
    // Presses and clicks on the user interface, once the frame's input is fixed.
    EventSystem& events = engine_->Get<EventSystem>();
    runtime.AddHook(FramePhase::Input, [this, &events] { events.Process(*input_); });
    // A failed save doesn't interrupt play. The flag stays set even if a later flush succeeds, and
    // Run fails the summary at the end.
    runtime.AddHook(FramePhase::EndOfFrame, [this] {
        if (!prefs_->Flush())
            prefsSaveFailed_ = true;
    });
}

void Host::InstallContent() {
    contentDir_ =
        options_.contentDir.empty() ? std::filesystem::path(LIMBER_CONTENT_DIR) : options_.contentDir;
    content_ = &engine_->Provide(std::make_unique<content::ContentLibrary>(contentDir_));
    content_->Install(engine_->GetRuntime().Scenes());
}

void Host::BeginSdks() {
    // Before the game's start-up hooks, so that handlers they attach belong
    // to this run's set.
    sdk::Settings settings = sdk::Settings::Load(content_->Root(), dataDir_, options_.remote, options_.ads);
    sdk::Sdks::BeginRun(std::move(settings), dataDir_);
}

void Host::RunStartupHooks() {
    // The map is sorted by name, so hook "a" runs before hook "b" whichever was registered first.
    for (auto& [name, hook] : StartupHooks()) {
        GuardedCall("Start-up hook", nullptr, [&] { hook(*this); });
    }
}

bool Host::MakeDriver() {
    const std::string name = options_.DriverName();
    if (name.empty())
        return true;
    const HostDriverFactory* factory = FindHostDriver(name);
    if (!factory)
        return Refuse(fmt::format("This build has no driver named \"{}\" to play the run", name));
    // Three outcomes are told apart below: an empty optional means the factory did not return, an
    // error in the result means it declined the run, and a null pointer means it returned no
    // driver.
    std::optional<HostDriverResult> made;
    GuardedCall("Driver factory", nullptr, [&] { made.emplace((*factory)(*this)); });
    if (!made)
        return Refuse(fmt::format("The driver \"{}\" could not be made (see the error above)", name));
    if (!*made)
        return Refuse(fmt::format("The driver \"{}\" cannot play this run: {}", name, made->error()));
    driver_ = std::move(**made);
    if (!driver_)
        return Refuse(fmt::format("The driver \"{}\" made nothing to play the run", name));
    return true;
}

// After a first failure the driver isn't called again. The current frame still finishes, and
// CheckDriver ends the run after it.
void Host::DriveFrame() {
    if (!driver_ || !driverError_.empty())
        return;
    Runtime& runtime = engine_->GetRuntime();
    DriverFrame frame{runtime.Time().frameCount, runtime.Time().unscaledTime, *input_, runtime};
    // Not the common guard: a driver that fails has stopped playing, and a
    // run left to the stall guard would only wait minutes to say so.
    try {
        driver_->OnFrame(frame);
    } catch (const std::exception& e) {
        driverError_ = fmt::format("The driver failed at frame {}: {}", frame.frame, e.what());
        Log::Error(driverError_);
    } catch (...) {
        driverError_ = fmt::format("The driver failed at frame {}", frame.frame);
        Log::Error(driverError_);
    }
}

// A recorded exception is reported before progress is looked at. With stallSeconds 300 and the
// last change seen at 42 s, the run goes on at 341 s and ends at 342 s. Both members start at 0,
// so a driver whose count stays 0 is timed from the start of the run.
bool Host::CheckDriver(RunSummary& summary) {
    if (!driver_)
        return true;
    if (!driverError_.empty()) {
        summary.Fail(driverError_);
        return false;
    }
    const double now = engine_->GetRuntime().Time().unscaledTime;
    if (driver_->Progress() != driverProgress_) {
        driverProgress_ = driver_->Progress();
        driverProgressTime_ = now;
        return true;
    }
    if (now - driverProgressTime_ < options_.stallSeconds)
        return true;
    const std::string waiting = driver_->Waiting();
    const std::string message = fmt::format(
        "Stalled: the driver made no progress in {:.0f} s of simulated time{}; the run ends",
        options_.stallSeconds, waiting.empty() ? std::string() : " (it waited for " + waiting + ")");
    Log::Error(message);
    summary.Fail(message);
    return false;
}

// Success here means that a load was requested; whether the scene came up is checked by Run after
// the first frame.
bool Host::LoadFirstScene() {
    SceneManager& scenes = engine_->GetRuntime().Scenes();
    if (!options_.scene.empty()) {
        scenes.LoadScene(options_.scene);
    } else if (scenes.BuildList().empty()) {
        return Refuse(fmt::format("{}: the build list names no scene to start from",
                                  (contentDir_ / "build.json").string()));
    } else {
        scenes.LoadScene(0);
    }
    return true;
}

void Host::StepFrame() {
    // Taken here as well as in Run, because a frame can be stepped without Run.
    EngineContext::Use use(*engine_);
    for (auto& hook : loopHooks_) {
        if (hook.first)
            hook.first();
    }
    // Window runs move with the wall clock; headless runs simulate time.
    double dt = options_.fixedDt;
    if (!options_.headless) {
        const double now = RealClock().MonotonicSeconds();
        // The first window frame has no predecessor (-1) and uses fixedDt. After that, frames at
        // 10.000 and 10.025 give a step of 0.025.
        if (lastFrameSeconds_ >= 0)
            dt = now - lastFrameSeconds_;
        lastFrameSeconds_ = now;
    }
    engine_->GetRuntime().Step(dt);
    for (auto& hook : loopHooks_) {
        if (hook.second)
            hook.second();
    }
}

RunSummary Host::Run() {
    RunSummary summary;
    if (!initialised_) {
        summary.Fail(initError_.empty() ? "limber could not start" : initError_);
        return summary;
    }
    // A driven run ends when its driver is done, not after a default budget.
    const int64_t budget =
        options_.frames.value_or(options_.headless && !driver_ ? HostOptions::DefaultHeadlessFrames : -1);
    EngineContext::Use use(*engine_);
    SceneManager& scenes = engine_->GetRuntime().Scenes();
    // A negative budget means no limit, and a budget of 0 runs no frame. A quit request or stop
    // signal is seen between frames, so a frame that has begun is completed.
    while (!quitRequested_ && !StopSignalled() && (budget < 0 || summary.frames < budget)) {
        StepFrame();
        ++summary.frames;
        // The first scene loads in the first frame; playing on without it
        // would show nothing, forever.
        if (summary.frames == 1 && scenes.LoadCount() == 0 && !scenes.HasPendingLoad()) {
            const std::string first = options_.scene.empty() && !scenes.BuildList().empty()
                                          ? scenes.BuildList().front()
                                          : options_.scene;
            const std::string message = fmt::format(
                "The first scene \"{}\" could not be loaded (see the error above); the run ends", first);
            Log::Error(message);
            summary.Fail(message);
            break;
        }
        // CheckDriver goes first, so a driver that threw or stalled fails the run even if it also
        // reports Done.
        if (!CheckDriver(summary) || (driver_ && driver_->Done()))
            break;
    }
    // Called however the loop ended, including by a quit or a stall. A failure the driver adds
    // here doesn't replace an earlier message.
    if (driver_)
        GuardedCall("Driver's end of run", nullptr, [&] { driver_->Finish(summary); });
    // Catches prefs changed after the last end-of-frame flush, for instance in Finish.
    if (!prefs_->Flush())
        prefsSaveFailed_ = true;
    if (prefsSaveFailed_)
        summary.Fail(fmt::format("The preferences could not be saved to {}", prefs_->FilePath().string()));
    Scene* scene = scenes.ActiveScene();
    summary.scene = scene ? scene->Name() : std::string();
    summary.simulatedSeconds = engine_->GetRuntime().Time().unscaledTime;
    return summary;
}

}  // namespace engine::app
