// The executables as a player or a script runs them: exit codes, refused
// flags, one run per data folder, a closed standard output, and two store
// edits at once. Each case starts the real program in its own process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/FileLock.h"
#include "support/SceneFixture.h"

// POSIX leaves it to the program to declare this variable; it is handed to posix_spawn so that the
// child inherits the test's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using limber::testing::TempDir;

struct Outcome {
    // Exit codes lie between 0 and 255, so -1 cannot be mistaken for one; Wait also returns it for
    // a process it had to kill.
    int code = -1;
    std::string output;  // stdout and stderr together
};

// A file that cannot be opened gives an empty string, so a missing log shows up as a failed search
// for the expected text.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Starts `program` with `args`; its output goes to `log`, or to a pipe
// whose reading end is already closed when `closedStdout`.
pid_t Start(const std::string& program, const std::vector<std::string>& args, const fs::path& log,
            bool closedStdout = false) {
    // The array only borrows the characters of `program` and `args`, which both outlive the spawn
    // call. The first entry is the program's own name, and posix_spawn finds the end of the list
    // by the null pointer.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int pipeFds[2] = {-1, -1};
    // With the reading end closed before the child starts, its first write to standard output
    // already fails. Only standard error goes to the log in this case.
    if (closedStdout) {
        EXPECT_EQ(::pipe(pipeFds), 0);
        ::close(pipeFds[0]);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // File actions run in the order they were added, so descriptor 1 must be open on the log
        // before it is copied to 2. Sharing one open file also means sharing its offset, so the
        // two streams do not overwrite each other.
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // The child has its own copy of the writing end by now, so the parent gives up its own.
    if (pipeFds[1] >= 0)
        ::close(pipeFds[1]);
    return pid;
}

// Polls 1200 times at 50 ms, which makes 60 seconds, then kills the process and reaps it so that
// no zombie stays behind.
int Wait(pid_t pid) {
    int status = 0;
    // A run that never ends (a start blocked on a FIFO) fails the test
    // instead of hanging it.
    for (int i = 0; i < 1200; ++i) {
        // Death by a signal is reported as a shell does it, as 128 plus the signal number: SIGKILL
        // gives 137. A crash therefore never looks like exit code 0.
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    ADD_FAILURE() << "the process did not end within a minute";
    return -1;
}

Outcome RunProgram(const std::string& program, const std::vector<std::string>& args,
                   bool closedStdout = false) {
    const TempDir logDir;
    const fs::path log = logDir.Path() / "output.txt";
    Outcome outcome;
    // The log is read only after the process has ended, so the output is complete, and before the
    // temporary folder goes at the end of the function.
    outcome.code = Wait(Start(program, args, log, closedStdout));
    outcome.output = ReadAll(log);
    return outcome;
}

Outcome Game(const fs::path& dataDir, std::vector<std::string> args, bool closedStdout = false) {
    // The common flags go in front, so a case's own arguments keep their order behind them.
    args.insert(args.begin(), {"--headless", "--data-dir", dataDir.string()});
    return RunProgram(LIMBER_EXECUTABLE, args, closedStdout);
}

// A missing file or key makes the JSON library throw, which GoogleTest reports as a failure of the
// test.
int AttemptIn(const fs::path& dataDir) {
    const auto prefs = nlohmann::json::parse(ReadAll(dataDir / "prefs.json"));
    return prefs.at("Attempt").at("int").get<int>();
}

TEST(GameProcess, FailuresEndWithANonZeroCodeAndSaySo) {
    const TempDir content;
    fs::create_directories(content.Path() / "scenes");
    // The build list names a scene that is never written, so build index 0 exists but cannot load.
    std::ofstream(content.Path() / "build.json") << R"({"scenes": ["scenes/missing.json"]})";

    struct Case {
        const char* what;
        std::vector<std::string> args;
        const char* said;
        bool prefsFolder = false;  // prefs.json is a folder: nothing can be saved
    };
    const std::vector<Case> cases = {
        {"start scene that does not exist",
         {"--scene", "scenes/none.json", "--frames", "5"},
         "scenes/none.json"},
        {"build index 0 that does not load",
         {"--content", content.Path().string(), "--frames", "5"},
         "scenes/missing.json"},
        {"prefs that cannot be saved", {"--frames", "200"}, "not saved", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TempDir data;
        if (c.prefsFolder)
            fs::create_directory(data.Path() / "prefs.json");
        const Outcome run = Game(data.Path(), c.args);
        EXPECT_NE(run.code, 0) << run.output;
        EXPECT_NE(run.output.find("ended with errors"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(c.said), std::string::npos) << run.output;
        if (c.prefsFolder) {
            EXPECT_TRUE(fs::is_directory(data.Path() / "prefs.json"));
        }
    }
    // A scene that fails stops the run at once instead of playing on empty.
    const TempDir data;
    // The budget is 500 frames, so a report of 1 frame shows that the failed scene ended the run
    // and not the budget.
    const Outcome run = Game(data.Path(), {"--scene", "scenes/none.json", "--frames", "500"});
    EXPECT_NE(run.output.find("limber: 1 frames run"), std::string::npos) << run.output;
}

TEST(GameProcess, FlagsOutOfRangeAreRefusedNotCoerced) {
    const TempDir data;
    const fs::path badScript = data.Path() / "keys.jsonl";
    std::ofstream(badScript) << R"({"frame": 2, "type": "key_down", "key": "spacebar"})"
                             << "\n";
    const fs::path hugeScript = data.Path() / "huge.jsonl";
    // A type name of 1 MiB (1 << 20 characters) checks that the error names the file and line
    // without repeating the input; the 4096-byte limit below would catch an echo.
    std::ofstream(hugeScript) << "{\"frame\": 1, \"type\": \"" << std::string(1 << 20, 'x') << "\"}\n";
    struct Case {
        std::vector<std::string> args;
        const char* said;
    };
    // 18446744073709551616 is 2 to the power of 64, one more than an unsigned 64-bit seed can
    // hold. The largest valid seed, one less, is run after the loop and must be accepted.
    const std::vector<Case> cases = {
        {{"--frames", "-1"}, "--frames"},
        {{"--fixed-dt", "nan"}, "--fixed-dt"},
        {{"--fixed-dt", "inf"}, "--fixed-dt"},
        {{"--fixed-dt", "0"}, "--fixed-dt"},
        {{"--seed", "-1"}, "--seed"},
        {{"--seed", ""}, "--seed"},
        {{"--seed", "18446744073709551616"}, "--seed"},
        {{"--seed", "12abc"}, "--seed"},
        {{"--screenshot", (data.Path() / "s.png").string(), "--at-frame", "0"}, "--at-frame"},
        {{"--at-frame", "3"}, "--screenshot"},
        {{"--input", badScript.string()}, "spacebar"},
        {{"--input", hugeScript.string()}, "huge.jsonl:1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        std::vector<std::string> args = c.args;
        // The short budget ends the run soon should a bad flag be accepted after all. Where
        // --frames is itself under test, the resize cuts the addition off again, so that the bad
        // value stands alone.
        args.insert(args.end(), {"--frames", "2"});
        if (c.args.front() == "--frames")
            args.resize(c.args.size());
        const Outcome run = Game(data.Path(), args);
        EXPECT_NE(run.code, 0) << run.output;
        EXPECT_NE(run.output.find(c.said), std::string::npos) << run.output;
        EXPECT_LT(run.output.size(), 4096u) << "input echoed whole";
    }
    // The edges that are valid still run.
    EXPECT_EQ(Game(data.Path(), {"--frames", "0", "--seed", "18446744073709551615"}).code, 0);
}

TEST(GameProcess, ASecondRunOnOneDataFolderIsRefusedAndTheFirstKeepsItsPrefs) {
    const TempDir data;
    const TempDir logs;
    // Runs until it is told to stop, so it surely holds the folder while the
    // second one tries.
    const pid_t first =
        Start(LIMBER_EXECUTABLE, {"--headless", "--data-dir", data.Path().string(), "--frames", "1000000000"},
              logs.Path() / "first.txt");
    // Wait until the first run holds the folder.
    bool held = false;
    for (int i = 0; i < 600 && !held; ++i) {
        // A probe that succeeds holds the lock for a moment itself. Looking for prefs.json first
        // keeps the probe from taking the lock while the first run is still starting.
        if (fs::exists(data.Path() / "prefs.json")) {
            auto probe = engine::FileLock::Acquire(data.Path() / "limber.lock", engine::FileLock::Wait::No);
            // Getting no lock means that another process has it, which is the state awaited here.
            // The loop allows about 6 seconds for it, 600 tries 10 ms apart.
            held = !probe;
        }
        if (!held)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(held) << ReadAll(logs.Path() / "first.txt");

    const Outcome second = Game(data.Path(), {"--frames", "5"});
    EXPECT_NE(second.code, 0) << second.output;
    EXPECT_NE(second.output.find("in use"), std::string::npos) << second.output;
    EXPECT_NE(second.output.find("ended with errors"), std::string::npos) << second.output;

    // Told to stop, it ends its run as a spent budget does: saved, exit 0.
    ::kill(first, SIGTERM);
    // Zero also shows that the signal was handled: a process killed by SIGTERM would come back
    // from Wait as 128 + 15 = 143.
    EXPECT_EQ(Wait(first), 0) << ReadAll(logs.Path() / "first.txt");
    EXPECT_NE(ReadAll(logs.Path() / "first.txt").find("frames run"), std::string::npos);
    EXPECT_EQ(AttemptIn(data.Path()), 1) << "the refused run counted an attempt or tore the file";
    // Once the first is done, the folder is free again and the count goes on.
    EXPECT_EQ(Game(data.Path(), {"--frames", "200"}).code, 0);
    EXPECT_EQ(AttemptIn(data.Path()), 2);
}

TEST(GameProcess, AClosedStandardOutputDoesNotEndTheRunBeforePrefsAreSaved) {
    const TempDir data;
    const Outcome run = Game(data.Path(), {"--frames", "200"}, /*closedStdout=*/true);
    // Writing to a pipe without a reader raises SIGPIPE, which by default kills the process; Wait
    // would then return 128 + 13 = 141 instead of 0.
    EXPECT_EQ(run.code, 0) << run.output;
    EXPECT_EQ(AttemptIn(data.Path()), 1);
}

TEST(GameProcess, AFifoInTheDataFolderDoesNotHoldTheStartUp) {
    const TempDir data;
    // Opening a FIFO for writing normally blocks until a reader appears, and none ever does here.
    // A start-up stuck on it runs into the time limit in Wait.
    ASSERT_EQ(::mkfifo((data.Path() / "events.jsonl").c_str(), 0644), 0);
    const Outcome run = Game(data.Path(), {"--frames", "5"});
    EXPECT_EQ(run.code, 0) << run.output;
    EXPECT_NE(run.output.find("events.jsonl"), std::string::npos) << run.output;
    // The FIFO must still be one afterwards, neither deleted nor replaced by a regular file.
    EXPECT_EQ(fs::status(data.Path() / "events.jsonl").type(), fs::file_type::fifo);
}

TEST(StoreProcess, TwoEditorsAtOnceLoseNoEntry) {
    const TempDir data;
    const std::string store = (data.Path() / "store.bin").string();
    constexpr int kEach = 40;
    // Each edit is a process of its own that changes the same store file, so two of them can
    // overlap at any point. If both read the old content and then wrote, one entry would vanish.
    const auto edit = [&](int first) {
        for (int id = first; id < first + kEach; ++id) {
            const Outcome set =
                RunProgram(LIMBER_STORE_EXECUTABLE, {store, "set", "Int", std::to_string(id), "7"});
            EXPECT_EQ(set.code, 0) << set.output;
        }
    };
    // The id ranges 0 to 39 and 1000 to 1039 do not meet, so no edit replaces another's entry and
    // all 80 must be in the dump.
    std::thread a(edit, 0);
    std::thread b(edit, 1000);
    a.join();
    b.join();
    const Outcome dump = RunProgram(LIMBER_STORE_EXECUTABLE, {store, "dump"});
    ASSERT_EQ(dump.code, 0) << dump.output;
    EXPECT_EQ(nlohmann::json::parse(dump.output).at("Int").size(), 2u * kEach);
}

}  // namespace
