#pragma once
// The executable's run: sets up the log and the data folder, builds the
// run's engine (an EngineContext with prefs, input, the clock, the content
// and the SDK stand-ins), loads the first scene and drives the frame loop.
// Headless runs use the virtual clock and a fixed frame time, so the same
// options, input script, seed and content give the same run every time.
//
// The engine exists from a successful Init until the host is destroyed;
// the accessors below are valid in that window only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/HostDriver.h"
#include "engine/app/HostOptions.h"

namespace engine {
class EngineContext;
class Runtime;
class InputState;
class Prefs;
class VirtualClock;
class FileSink;
class ConsoleSink;
class ScriptedInput;
class FileLock;
namespace content {
class ContentLibrary;
}
}  // namespace engine

namespace engine::app {

struct RunSummary {
    int64_t frames = 0;
    std::string scene;
    double simulatedSeconds = 0;
    // False when the run could not start, its first scene did not load, a
    // prefs save failed or anything else went wrong that the player would
    // lose by: the executable then exits non-zero.
    bool ok = true;
    // What ended the run or went wrong first, for a window to show; empty
    // when ok.
    std::string error;
    std::string Line() const;  // the one summary line of a headless run

    void Fail(std::string message);  // ok = false; keeps the first message
};

class Host {
  public:
    explicit Host(HostOptions options);
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // Prepares the run; false (logged) when it cannot start, e.g. an
    // unreadable input script, content without a build list, or a data
    // folder another run holds (one run per data folder: a second one would
    // write over the first one's files).
    bool Init();
    // Runs frames until the frame budget is spent or Quit() is called; with
    // a driver (HostDriver.h) also until the driver is done, which is the
    // only end of a driven run without a budget but for the stall guard. A
    // first scene that does not load ends the run after its first frame,
    // with the summary not ok. Without a successful Init, a summary that is
    // not ok and says why.
    RunSummary Run();
    // The error Init logged last, for the summary of a run that never began.
    const std::string& InitError() const { return initError_; }
    // Runs one frame of the loop (tests drive the host this way).
    void StepFrame();
    void Quit() { quitRequested_ = true; }
    bool QuitRequested() const { return quitRequested_; }

    const HostOptions& Options() const { return options_; }
    EngineContext& Engine() { return *engine_; }
    Runtime& GetRuntime();
    InputState& Input() { return *input_; }
    Prefs& GetPrefs() { return *prefs_; }
    content::ContentLibrary& Content() { return *content_; }
    // The run's driver, or null.
    HostDriver* Driver() { return driver_.get(); }
    const std::filesystem::path& DataDir() const { return dataDir_; }
    double FrameTime() const { return options_.fixedDt; }

    // Start-up hooks registered by modules (from static initialisers): they
    // run after the content is installed and before the first scene loads,
    // like a game's "before the first scene" entry points. Order: by name.
    using StartupHook = std::function<void(Host&)>;
    static bool RegisterStartupHook(const std::string& name, StartupHook hook);
    // Extra per-frame hooks of the loop (a window's event pump, a renderer's
    // present); `before` runs before the runtime's step, `after` after it.
    void AddLoopHook(std::function<void()> before, std::function<void()> after);

  private:
    // Init's steps, in order; each returns false (logged) when the run
    // cannot start.
    void OpenLogFile();
    bool Refuse(std::string message);  // logs, keeps for InitError; false
    bool CheckRegistration();
    bool PrepareDataFolder();
    bool BuildEngine();
    void InstallFrameHooks();
    void InstallContent();
    void BeginSdks();
    void RunStartupHooks();
    bool MakeDriver();
    bool LoadFirstScene();
    void DriveFrame();
    // False (logged, in the summary) when the driver ended the run badly
    // or the stall guard did.
    bool CheckDriver(RunSummary& summary);

    HostOptions options_;
    std::filesystem::path dataDir_;
    std::filesystem::path contentDir_;
    // Held from PrepareDataFolder to the end of the host, past the last
    // prefs write.
    std::unique_ptr<FileLock> dataLock_;
    std::unique_ptr<EngineContext> engine_;
    // Services of engine_, which owns them.
    InputState* input_ = nullptr;
    Prefs* prefs_ = nullptr;
    content::ContentLibrary* content_ = nullptr;
    std::shared_ptr<VirtualClock> clock_;
    std::unique_ptr<ScriptedInput> script_;
    std::unique_ptr<HostDriver> driver_;
    std::string driverError_;  // what the driver threw, first time only
    uint64_t driverProgress_ = 0;
    double driverProgressTime_ = 0;  // simulated seconds when Progress() last changed
    std::shared_ptr<FileSink> fileLog_;
    std::vector<std::pair<std::function<void()>, std::function<void()>>> loopHooks_;
    bool quitRequested_ = false;
    bool initialised_ = false;
    bool prefsSaveFailed_ = false;
    std::string initError_;
    double lastFrameSeconds_ = -1;  // wall clock at the previous window frame
};

}  // namespace engine::app
