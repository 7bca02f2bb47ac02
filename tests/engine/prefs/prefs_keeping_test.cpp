// What the preferences store keeps when its file is damaged, unreadable,
// holds entries it cannot read, is a link, or is written while the process
// is killed: the player's progress and money live there.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"

namespace {

namespace fs = std::filesystem;
using engine::LogLevel;
using engine::Prefs;
using engine::ScopedLogCapture;

class PrefsKeeping : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so it needs a writable buffer, and the string then
        // holds the name of the new folder.
        std::string pattern = (fs::temp_directory_path() / "limber-prefs-keep-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path File() const { return dir_ / "prefs.json"; }
    // Reads raw bytes, zero bytes included, so that copies can be compared exactly. A missing file
    // gives an empty string, not an error.
    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void Write(const fs::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }

    fs::path dir_;
};

TEST_F(PrefsKeeping, ADamagedFileIsKeptAsDamagedBeforeItIsWrittenOver) {
    // The second case passes its length because it starts with a zero byte, where a plain C string
    // would end.
    const std::string cases[] = {
        R"({"Money": {"int": 120})",    // cut short
        std::string("\0\0\x89PNG", 6),  // not text
        "[1, 2]",                       // not an object
        R"({"x": {"float": 1e999}})",   // a number no double holds
    };
    for (const std::string& damaged : cases) {
        SCOPED_TRACE(::testing::PrintToString(damaged));
        // Removes the previous case's copy, so the one found below must come from this case.
        fs::remove(dir_ / "prefs.json.damaged");
        Write(File(), damaged);
        ScopedLogCapture log;
        {
            // Opening the store is enough to make the copy; it is checked before anything is set
            // or flushed.
            Prefs prefs(dir_);
            EXPECT_EQ(Read(dir_ / "prefs.json.damaged"), damaged);
            EXPECT_EQ(log->Count(LogLevel::Warning, "prefs.json.damaged"), 1);
            prefs.SetInt("Money", 5);
            EXPECT_TRUE(prefs.Flush());
        }
        // A second store on the same folder, opened after the first is gone, so the value has to
        // come from the file.
        EXPECT_EQ(Prefs(dir_).GetInt("Money"), 5);
        EXPECT_EQ(Read(dir_ / "prefs.json.damaged"), damaged) << "the copy outlives the write";
    }
}

TEST_F(PrefsKeeping, AFileThatCannotBeReadIsNeverWrittenOver) {
    struct Case {
        const char* what;
        void (*make)(const fs::path&);
    };
    const Case cases[] = {
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }},
        {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
        {"no read permission",
         [](const fs::path& p) {
             Write(p, R"({"Money": {"int": 900}})");
             fs::permissions(p, fs::perms::none);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case may have left a folder or a FIFO under this name; remove_all deletes
        // either and accepts a missing path.
        fs::remove_all(File());
        c.make(File());
        std::error_code ec;
        // Looks at the type without opening the file, so it works on a FIFO and on a file without
        // read permission.
        const auto statusBefore = fs::symlink_status(File(), ec).type();
        if (std::string(c.what) == "no read permission" && ::geteuid() == 0) {
            fs::permissions(File(), fs::perms::owner_all);
            continue;  // root reads it anyway: nothing unreadable to test
        }
        ScopedLogCapture log;
        {
            Prefs prefs(dir_);  // a FIFO must not block here
            EXPECT_FALSE(prefs.IsWritable());
            prefs.SetInt("Money", 1);
            EXPECT_FALSE(prefs.Flush());
            EXPECT_FALSE(prefs.Flush());
            // Two flushes failed, but only one error line may be logged.
            EXPECT_EQ(log->Lines(LogLevel::Error).size(), 1u) << "said once";
        }
        EXPECT_EQ(fs::symlink_status(File(), ec).type(), statusBefore);
        // A file that cannot be read is not treated as damaged, so no copy is made.
        EXPECT_FALSE(fs::exists(dir_ / "prefs.json.damaged"));
        // Gives the permissions back before the next case and the clean-up; the error code keeps a
        // failure from throwing.
        fs::permissions(File(), fs::perms::owner_all, ec);
    }
}

TEST_F(PrefsKeeping, EntriesOfAnotherTypeAreWrittenBackAsTheyWere) {
    // Only Money is an entry the store can read. Wide exceeds the 32-bit maximum of 2147483647,
    // Flag has another type, Plain has no type wrapper, Replaced holds text under "int", and Gone
    // is an array.
    Write(File(), R"({
        "Money": {"int": 10},
        "Wide": {"int": 5000000000},
        "Flag": {"bool": true},
        "Plain": 4,
        "Replaced": {"int": "7"},
        "Gone": [1, 2]
    })");
    {
        // There is no Flush here: the changes must be on disk once the store goes out of scope.
        Prefs prefs(dir_);
        EXPECT_FALSE(prefs.HasKey("Flag"));
        prefs.SetInt("Money", 11);
        // Setting or deleting a key acts on an unreadable entry too; only entries left alone are
        // kept as they were.
        prefs.SetInt("Replaced", 7);
        prefs.DeleteKey("Gone");
    }
    const auto saved = nlohmann::json::parse(Read(File()));
    // Compared as parsed JSON, so key order and spacing do not matter.
    EXPECT_EQ(saved, nlohmann::json::parse(R"({
        "Money": {"int": 11},
        "Wide": {"int": 5000000000},
        "Flag": {"bool": true},
        "Plain": 4,
        "Replaced": {"int": 7}
    })"));
}

TEST_F(PrefsKeeping, ALinkedFileIsWrittenThroughToItsTarget) {
    fs::create_directory(dir_ / "elsewhere");
    const fs::path target = dir_ / "elsewhere" / "real.json";
    Write(target, R"({"Money": {"int": 1}})");
    // The target is relative, so it resolves against the link's own folder and not the working
    // directory.
    fs::create_symlink("elsewhere/real.json", File());
    {
        Prefs prefs(dir_);
        EXPECT_EQ(prefs.GetInt("Money"), 1);
        prefs.SetInt("Money", 2);
        EXPECT_TRUE(prefs.Flush());
    }
    // Replacing the path itself, for example by renaming a new file over it, would leave an
    // ordinary file here and the old value in the target.
    EXPECT_TRUE(fs::is_symlink(File()));
    EXPECT_EQ(Prefs(dir_).GetInt("Money"), 2);
    EXPECT_EQ(nlohmann::json::parse(Read(target))["Money"]["int"], 2);
}

// A process that saves as fast as it can, killed at random: after every kill
// the file is one the process wrote whole (its two keys agree), never torn.
[[noreturn]] void SaveUntilKilled(const fs::path& dir) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    Prefs prefs(dir);
    // Carries on from the last saved number, so n keeps rising from one killed process to the
    // next.
    for (int32_t n = prefs.GetInt("n") + 1;; ++n) {
        prefs.SetInt("n", n);
        // The text follows from n alone, so a reader can check that both keys come from the same
        // save. For n = 4001 it is one 'x': 4001 % 4000 = 1 and 4001 % 26 = 23. The changing
        // length also varies the size of the file.
        prefs.SetString("pad", std::string(static_cast<size_t>(n % 4000), static_cast<char>('a' + n % 26)));
        prefs.Flush();
    }
}

TEST_F(PrefsKeeping, AKilledSaveLeavesTheOldOrTheNewFileNeverATornOne) {
    // A fixed seed gives the same series of delays, each under 20 ms, though where a kill lands
    // still depends on timing.
    std::mt19937 random(7);
    int32_t last = 0;
    for (int run = 0; run < 200; ++run) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child never returns from this call, so it does not go on to run the rest of the
        // test.
        if (child == 0)
            SaveUntilKilled(dir_);
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 20'000));
        ::kill(child, SIGKILL);
        // Waiting reaps the child and ensures it has ended, so the file cannot change while it is
        // read below.
        int status = 0;
        ::waitpid(child, &status, 0);
        if (!fs::exists(File()))
            continue;  // killed before its first save
        const std::string text = Read(File());
        nlohmann::json saved;
        ASSERT_NO_THROW(saved = nlohmann::json::parse(text)) << "run " << run << ": torn file:\n" << text;
        const int32_t n = saved["n"]["int"];
        EXPECT_EQ(saved["pad"]["string"].get<std::string>(),
                  std::string(static_cast<size_t>(n % 4000), static_cast<char>('a' + n % 26)))
            << "run " << run;
        // Equal is allowed: a child may be killed before it finishes its first save, which leaves
        // the previous run's file.
        EXPECT_GE(n, last) << "run " << run << ": an older file came back";
        last = n;
    }
    // Runs without a file are skipped, so this makes sure that at least one save was really
    // checked.
    EXPECT_GT(last, 0);
}

}  // namespace
