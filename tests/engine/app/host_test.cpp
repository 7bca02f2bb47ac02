/*
 * Runs the host headless over the test content and checks what a run leaves behind: its log, its
 * summary line, the simulated clock and the saved prefs. HostTestEcho, placed in the scenes,
 * writes input, random numbers and clock readings to the log, so comparing two logs compares what
 * the game saw. RunOnce plays a complete run into a log file and Slurp reads it back. Starts that
 * must fail are judged by their exact error lines, and the last test starts twice on the same data
 * to see a pref carried over.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/app/Host.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Clock.h"
#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/prefs/Prefs.h"
#include "engine/reflect/Reflect.h"
#include "support/SceneFixture.h"

using namespace engine;

// Logs what a run sees each frame: input, random numbers, the clock, and
// moves on to the next scene after a while.
class HostTestEcho : public Behaviour {
  public:
    // Registered as a reflected field below, so a scene can set it. Zero or less means the scene
    // stays.
    int loadAfterFrames = -1;
    static void Reflect(reflect::Registrar<HostTestEcho>& r) {
        r.Field("loadAfterFrames", &HostTestEcho::loadAfterFrames);
    }

    void Start() override {
        Log::Info("echo start in {} at frame {}", GetEntity()->Name(), Time::FrameCount());
    }
    void Update() override {
        if (Input::GetMouseButtonDown(0)) {
            // A random number is drawn only on a press, so the values logged depend on the seed
            // and on how many presses came before.
            const Vec3 p = Input::MousePosition();
            Log::Info("down {} {} frame {} random {:.6f}", p.x, p.y, Time::FrameCount(),
                      Random::Global().Value());
        }
        if (Input::GetMouseButtonUp(0))
            Log::Info("up frame {}", Time::FrameCount());
        // Logging the clock's ticks makes the log comparison cover the simulated time as well.
        if (Input::GetKeyDown("space"))
            Log::Info("space frame {} clock {}", Time::FrameCount(), Clock::Current().NowTicks());
        // The counter moves only while a load is wanted, and the equality holds for a single
        // frame, so further updates don't load again.
        if (loadAfterFrames > 0 && ++frames_ == loadAfterFrames) {
            // A count not yet saved reads as 0, so the first run stores 1.
            Prefs::Current().SetInt("loads", Prefs::Current().GetInt("loads") + 1);
            Runtime::Current().Scenes().LoadScene(1);
        }
    }

  private:
    int frames_ = 0;
};
LIMBER_REFLECT_CLASS(HostTestEcho, void);

namespace {

using limber::testing::TempDir;

// Binary mode keeps line endings as they are, which a byte-for-byte comparison needs. A file that
// can't be opened reads as empty, so two missing logs would look equal; the searches in the test
// rule that out.
std::string Slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The caller gives each run its own data directory, since the prefs one run saves would otherwise
// be there for the next.
app::RunSummary RunOnce(const std::filesystem::path& logFile, const std::filesystem::path& dataDir,
                        uint64_t seed) {
    app::HostOptions options;
    options.headless = true;
    options.frames = 60;
    options.seed = seed;
    options.contentDir = LIMBER_TEST_DATA_DIR "/host";
    options.inputFile = LIMBER_TEST_DATA_DIR "/host/input.jsonl";
    options.dataDir = dataDir;
    options.logFile = logFile;
    app::Host host(options);
    EXPECT_TRUE(host.Init());
    app::RunSummary summary = host.Run();
    Log::Info(summary.Line());
    return summary;
}

TEST(HostTest, SameInputSeedAndContentGiveAByteIdenticalLogAndSummary) {
    TempDir dir;
    const auto a = RunOnce(dir.Path() / "a.log", dir.Path() / "data-a", 7);
    const auto b = RunOnce(dir.Path() / "b.log", dir.Path() / "data-b", 7);
    const std::string logA = Slurp(dir.Path() / "a.log");
    const std::string logB = Slurp(dir.Path() / "b.log");
    EXPECT_EQ(a.Line(), b.Line());
    // The scene name shows that the load took place, and 60 frames at a sixtieth of a second make
    // the 1.000 s.
    EXPECT_EQ(a.Line(), "limber: 60 frames run, scene \"second\", 1.000 s simulated");
    EXPECT_EQ(logA, logB);
    // The log shows the script's events where they belong, and the load.
    EXPECT_NE(logA.find("down 10 20 frame 3"), std::string::npos) << logA;
    EXPECT_NE(logA.find("up frame 3"), std::string::npos);
    EXPECT_NE(logA.find("down 100 200 frame 5"), std::string::npos);
    EXPECT_NE(logA.find("up frame 8"), std::string::npos);
    EXPECT_NE(logA.find("space frame 9"), std::string::npos);
    // The loaded scene has its own echo, whose Start marks the frame at which the new scene came
    // up.
    EXPECT_NE(logA.find("echo start in Echo again at frame 31"), std::string::npos);
    // A different seed changes the random numbers, and only them.
    const auto c = RunOnce(dir.Path() / "c.log", dir.Path() / "data-c", 8);
    // Frames, scene and time don't depend on the seed, so the summary stays the same while the
    // random numbers in the log differ.
    EXPECT_EQ(c.Line(), a.Line());
    EXPECT_NE(Slurp(dir.Path() / "c.log"), logA);
}

TEST(HostTest, HeadlessClockAdvancesWithSimulatedTime) {
    TempDir dir;
    app::HostOptions options;
    options.headless = true;
    options.contentDir = LIMBER_TEST_DATA_DIR "/host";
    options.dataDir = dir.Path();
    options.frames = 120;
    options.fixedDt = 0.5;  // clamped by the maximum frame time, a third of a second
    app::Host host(options);
    ASSERT_TRUE(host.Init());
    // Read after Init and before Run, so the difference covers the run alone.
    const int64_t before = Clock::Current().NowTicks();
    const auto summary = host.Run();
    // 120 frames of a third of a second make 40 s; unclamped, the 0.5 s steps would add up to 60.
    EXPECT_NEAR(summary.simulatedSeconds, 40.0, 1e-3);
    EXPECT_NEAR(static_cast<double>(Clock::Current().NowTicks() - before) / ticks::PerSecond, 40.0, 1e-3);
}

// Each case breaks one thing a start needs. The error lines are compared as a whole list, so an
// extra, missing or reordered message fails too.
TEST(HostTest, StartFailuresAreReportedNotCrashed) {
    struct Case {
        const char* name;
        std::string input;
        std::string content;
        std::vector<std::string> errors;  // exactly these, in this order
    };
    TempDir dir;
    const std::string script = (dir.Path() / "bad.jsonl").string();
    // The stream is a temporary, closed at the end of the statement, so the script is on disk
    // before a host reads it.
    std::ofstream(script) << "{\"frame\": \"one\", \"type\": \"down\"}\n";
    const std::filesystem::path noList = dir.Path() / "empty-content";
    const std::filesystem::path emptyList = dir.Path() / "empty-list";
    std::filesystem::create_directories(noList);
    std::filesystem::create_directories(emptyList);
    std::ofstream(emptyList / "build.json") << "{\"scenes\": []}\n";
    // A missing build list yields two errors, the absent file and then the lack of a scene to
    // start from; a list that is there but empty yields only the second.
    const Case cases[] = {
        {"bad input script",
         script,
         LIMBER_TEST_DATA_DIR "/host",
         {"The input script couldn't be read: " + script +
          ":1: expected \"frame\" to be a whole number from 1, found \"one\""}},
        {"no build list",
         "",
         noList.string(),
         {"The build list couldn't be loaded: build.json: expected a content file at " +
              (noList / "build.json").string() + ", found none",
          (noList / "build.json").string() + ": the build list names no scene to start from"}},
        {"empty build list",
         "",
         emptyList.string(),
         {(emptyList / "build.json").string() + ": the build list names no scene to start from"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew in each pass, so one case's errors aren't counted in the next.
        ScopedLogCapture log;
        app::HostOptions options;
        options.headless = true;
        options.dataDir = dir.Path() / "data";
        options.contentDir = c.content;
        options.inputFile = c.input;
        app::Host host(options);
        EXPECT_FALSE(host.Init());
        EXPECT_EQ(log->Lines(LogLevel::Error), c.errors);
    }
}

class HostFixtureTest : public limber::testing::SceneFixture {};

TEST_F(HostFixtureTest, PrefsWrittenDuringPlaySurviveIntoTheNextRun) {
    ASSERT_TRUE(Start({}, LIMBER_TEST_DATA_DIR "/host"));
    // Enough frames to get past the scene load, which the log test above sees at frame 31.
    Step(40);
    EXPECT_EQ(ActiveScene()->Name(), "second");
    EXPECT_NE(ReadDataFile("prefs.json").find("loads"), std::string::npos);
    // Starts again without stepping a frame, so the 1 read next was saved by the first run and not
    // counted anew.
    ASSERT_TRUE(Start({}, LIMBER_TEST_DATA_DIR "/host"));
    EXPECT_EQ(Prefs::Current().GetInt("loads"), 1);
}

}  // namespace
