/*
 * Exercises the preference store through real files. Each test gets its own temporary folder, sets
 * values in one Prefs object and usually reads them back through a second one opened on the same
 * folder, so the compared values have passed through the JSON on disk. Setters and deletions
 * change memory and mark the store dirty; Save, Flush or destruction then writes the file. A log
 * capture shared by the fixture shows which problems were reported. For the write path, a recorder
 * replaces the file operations for one scope, either to list their order or to make one step fail.
 */
#include "engine/prefs/Prefs.h"
#include "engine/core/EngineContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/AtomicFile.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Stores local to a test body are destroyed before TearDown runs, so a flush on destruction still
// finds the folder and its file is then removed with it.
class PrefsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the six X's inside this buffer, so the string must be mutable and dir_
        // can only take its value after the call.
        std::string pattern = (fs::temp_directory_path() / "limber-prefs-XXXXXX").string();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with an
        // empty dir_.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path File() const { return dir_ / "prefs.json"; }
    // The temporary stream is closed at the end of the statement, so the bytes are in the file
    // before the next line of a test reads it. Binary mode keeps line endings and zero bytes as
    // given.
    void WriteFile(const std::string& text) const { std::ofstream(File(), std::ios::binary) << text; }
    // A file that cannot be opened reads as an empty string, so this alone does not tell a missing
    // file from an empty one.
    std::string ReadFile() const {
        std::ifstream in(File(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Iteration order of a folder is unspecified, hence the sort. Comparing the whole list with
    // just "prefs.json" exposes a forgotten temporary file under whatever name it has.
    std::vector<std::string> DirEntries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir_;
    // Capturing starts when the fixture is constructed, and entries pile up over the test. Loops
    // that expect an exact count per round must clear it first.
    ScopedLogCapture log_;
};

TEST_F(PrefsTest, ValuesSurviveAReloadWithTheirTypes) {
    const float inf = std::numeric_limits<float>::infinity();
    {
        Prefs prefs(dir_);
        prefs.SetInt("PlayerMoney", 250);
        prefs.SetInt("min", std::numeric_limits<int32_t>::min());
        prefs.SetFloat("volume", 0.1f);
        prefs.SetFloat("big", std::numeric_limits<float>::max());
        // JSON has no number for NaN or infinity, so this value and the next need a form of their
        // own in the file.
        prefs.SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
        prefs.SetFloat("-inf", -inf);
        // Text that is itself JSON, with quotes, a line break and a non-ASCII letter, must come
        // back as the same text and not as a parsed object.
        prefs.SetString("_levelDataReference", "{\"totalOpened\":2,\n\"name\":\"Zoë\"}");
        prefs.SetString("empty", "");
        prefs.Save();
        EXPECT_FALSE(prefs.IsDirty());
    }
    Prefs prefs(dir_);
    EXPECT_EQ(prefs.Count(), 8u);
    EXPECT_EQ(prefs.GetInt("PlayerMoney"), 250);
    EXPECT_EQ(prefs.GetInt("min"), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(prefs.GetFloat("volume"), 0.1f);
    EXPECT_EQ(prefs.GetFloat("big"), std::numeric_limits<float>::max());
    // NaN is unequal to itself, so an equality check would fail even on a correct reload.
    EXPECT_TRUE(std::isnan(prefs.GetFloat("nan")));
    EXPECT_EQ(prefs.GetFloat("-inf"), -inf);
    EXPECT_EQ(prefs.GetString("_levelDataReference"), "{\"totalOpened\":2,\n\"name\":\"Zoë\"}");
    EXPECT_TRUE(prefs.HasKey("empty"));
    // The default "x" tells a stored empty string from a missing key, which would return "x".
    EXPECT_EQ(prefs.GetString("empty", "x"), "");

    // The file keeps each value's type beside it, and floats in their short form.
    const auto json = nlohmann::json::parse(ReadFile());
    EXPECT_EQ(json["PlayerMoney"], nlohmann::json({{"int", 250}}));
    // 0.1f widened to double would print as 0.10000000149011612. The short form still reads back
    // as the same float, as checked above.
    EXPECT_EQ(json["volume"]["float"].dump(), "0.1");
    EXPECT_EQ(json["_levelDataReference"].begin().key(), "string");
    EXPECT_TRUE(log_->Entries().empty());
}

TEST_F(PrefsTest, ExtremesOfEveryTypeSurviveASaveAndAReload) {
    using I = std::numeric_limits<int32_t>;
    using F = std::numeric_limits<float>;
    // The money balance is capped at the int maximum: a player at the cap
    // must come back with it, not with 0.
    const std::pair<const char*, int32_t> ints[] = {
        {"int max", I::max()}, {"int min", I::min()}, {"int zero", 0}, {"int -1", -1}};
    // These include the smallest denormals, which a conversion that flushes to zero would lose,
    // and 1/3, which needs enough digits to return as the same float.
    const std::pair<const char*, float> floats[] = {
        {"float max", F::max()},
        {"float lowest", F::lowest()},
        {"float min normal", F::min()},
        {"float denorm min", F::denorm_min()},
        {"float -denorm min", -F::denorm_min()},
        {"float epsilon", F::epsilon()},
        {"float third", 1.f / 3.f},
        {"float infinity", F::infinity()},
        {"float -infinity", -F::infinity()},
    };
    const std::pair<const char*, std::string> strings[] = {
        {"empty", ""},
        {"quotes", "say \"hi\" \\ back\\slash"},
        {"controls", "tab\there\nnew line\r\x01"},
        {"unicode", "Zoë, 日本語, 🙂"},
        {"json-looking", "{\"int\": 1}"},
        {"\"quoted key\" ünï", "value"},
        {"", "empty key"},
    };
    {
        Prefs prefs(dir_);
        for (const auto& [key, value] : ints)
            prefs.SetInt(key, value);
        for (const auto& [key, value] : floats)
            prefs.SetFloat(key, value);
        for (const auto& [key, value] : strings)
            prefs.SetString(key, value);
        // Tested apart from the table because -0 equals 0: EXPECT_EQ would accept a lost sign, so
        // signbit has to be asked as well.
        prefs.SetFloat("float -0", -0.f);
        ASSERT_TRUE(prefs.Flush());
    }
    Prefs prefs(dir_);
    // The default 12345 is none of the stored values, so a lost entry cannot pass as a kept one.
    for (const auto& [key, value] : ints)
        EXPECT_EQ(prefs.GetInt(key, 12345), value) << key;
    for (const auto& [key, value] : floats)
        EXPECT_EQ(prefs.GetFloat(key, 12345.f), value) << key;  // bit for bit, not approximately
    for (const auto& [key, value] : strings)
        EXPECT_EQ(prefs.GetString(key, "default"), value) << key;
    EXPECT_EQ(prefs.GetFloat("float -0", 1.f), 0.f);
    EXPECT_TRUE(std::signbit(prefs.GetFloat("float -0", 1.f))) << "the sign of zero is kept";
    // 4 ints, 9 floats, 7 strings and the negative zero make 21. Two keys merged into one by the
    // file format would lower the count.
    EXPECT_EQ(prefs.Count(), std::size(ints) + std::size(floats) + std::size(strings) + 1);
    EXPECT_TRUE(log_->Entries().empty());
}

// A temporary's name without the part that makes it unique
// ("prefs.json.tmp.<pid>.<n>" -> "prefs.json.tmp"), so calls compare.
std::string Stable(const fs::path& path) {
    const std::string name = path.filename().string();
    const size_t mark = name.rfind(".tmp.");
    // For "prefs.json.tmp.12.3" the mark is at 10, so the first 14 characters, "prefs.json.tmp",
    // remain. A name that IsTemporaryOf does not accept is returned whole, so a wrongly named
    // temporary shows up in the comparison.
    return mark != std::string::npos && engine::IsTemporaryOf(name, name.substr(0, mark))
               ? name.substr(0, mark + 4)
               : name;
}

// Records the writer's file operations and passes them on to the real file
// system, unless told to fail one of them.
class RecordingFileOps final : public AtomicFileOps {
  public:
    std::vector<std::string> calls;
    std::string failing;  // "write" or "sync": that call fails with EIO
    int Create(const fs::path& path, int& fd) override {
        calls.push_back("create " + Stable(path));
        return real().Create(path, fd);
    }
    int Write(int fd, const void* data, size_t size) override {
        // Recorded before the failure is decided, so a failed step is still in the list.
        calls.push_back("write");
        if (failing == "write") {
            // Part of the bytes reached the temporary file before the failure.
            real().Write(fd, data, size / 2);
            return EIO;
        }
        return real().Write(fd, data, size);
    }
    int Sync(int fd) override {
        calls.push_back("sync");
        return failing == "sync" ? EIO : real().Sync(fd);
    }
    int Close(int fd) override {
        calls.push_back("close");
        return real().Close(fd);
    }
    int Rename(const fs::path& from, const fs::path& to) override {
        calls.push_back("rename " + Stable(from) + " over " + Stable(to));
        return real().Rename(from, to);
    }
    // Passed on even in a failing run: the check that no temporary file remains depends on the
    // removal really happening.
    void Remove(const fs::path& path) override {
        calls.push_back("remove " + Stable(path));
        real().Remove(path);
    }
    void SyncFolder(const fs::path& dir) override {
        calls.push_back("sync folder");
        real().SyncFolder(dir);
    }

  private:
    // Asks for the system's operations by name, because during a test the installed operations are
    // this very object and forwarding to those would recurse.
    static AtomicFileOps& real() { return AtomicFileOps::System(); }
};

TEST_F(PrefsTest, ASaveWritesATemporaryFileSyncsItAndRenamesItOverTheOld) {
    Prefs prefs(dir_);
    prefs.SetInt("a", 1);
    // Puts an old file in place for the second flush to replace. It runs before the recorder is
    // installed, so its own steps stay out of the list.
    ASSERT_TRUE(prefs.Flush());
    RecordingFileOps ops;
    {
        ScopedAtomicFileOps scope(ops);
        prefs.SetInt("a", 2);
        ASSERT_TRUE(prefs.Flush());
    }
    // The bytes reach the disk before the new name points at them, and the
    // folder is synced after the rename so the rename itself lasts.
    EXPECT_EQ(ops.calls, (std::vector<std::string>{"create prefs.json.tmp", "write", "sync", "close",
                                                   "rename prefs.json.tmp over prefs.json", "sync folder"}));
    EXPECT_EQ(Prefs(dir_).GetInt("a"), 2);
}

TEST_F(PrefsTest, AFailingWriteOrSyncLeavesTheOldFileIntact) {
    for (const char* failing : {"write", "sync"}) {
        SCOPED_TRACE(failing);
        // The first round ends with a = 2 in the file. Without the removal, the second round's
        // store would start from that value.
        fs::remove_all(dir_ / "prefs.json");
        // Drops the error logged by the previous round, which would otherwise make the count below
        // 2.
        log_->Clear();
        Prefs prefs(dir_);
        prefs.SetInt("a", 1);
        ASSERT_TRUE(prefs.Flush());
        const std::string before = ReadFile();

        RecordingFileOps ops;
        ops.failing = failing;
        {
            ScopedAtomicFileOps scope(ops);
            prefs.SetInt("a", 2);
            // The padding pushes the new content past 4096 bytes, so the failing write leaves a
            // sizeable half file behind in the temporary, not just a few bytes.
            prefs.SetString("padding", std::string(4096, 'x'));
            EXPECT_FALSE(prefs.Flush());
        }
        EXPECT_EQ(ReadFile(), before);
        EXPECT_EQ(DirEntries(), std::vector<std::string>{"prefs.json"}) << "temporary file left behind";
        EXPECT_EQ(std::count(ops.calls.begin(), ops.calls.end(), "rename prefs.json.tmp over prefs.json"), 0);
        const auto errors = log_->Lines(LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u);
        // The message must name the file being written and the system's text for EIO, so the error
        // number has to travel from the failed call up to the log.
        EXPECT_NE(errors[0].find("prefs.json.tmp"), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(std::strerror(EIO)), std::string::npos) << errors[0];
        EXPECT_EQ(Prefs(dir_).GetInt("a"), 1);

        // The change is kept and the next flush, with the disk back, writes it.
        EXPECT_TRUE(prefs.IsDirty());
        // The recorder's scope has ended, so this flush uses the real operations again. It
        // succeeds without a new Set call because the failed flush left the store dirty.
        ASSERT_TRUE(prefs.Flush());
        EXPECT_EQ(Prefs(dir_).GetInt("a"), 2);
    }
}

TEST_F(PrefsTest, ReadingAKeyAsAnotherTypeGivesTheDefault) {
    Prefs prefs(dir_);
    prefs.SetFloat("f", 1.5f);
    prefs.SetInt("i", 3);
    prefs.SetString("s", "7");
    prefs.Save();
    Prefs reloaded(dir_);
    // The same expectations run on the store that was written to and on one read from the file, so
    // a type rule kept only in memory or only by the loader would fail.
    for (Prefs* p : {&prefs, &reloaded}) {
        // 1.5 is not cut to 1: a value of another type counts as absent for the read, though
        // HasKey still reports the key.
        EXPECT_EQ(p->GetInt("f", -1), -1);
        EXPECT_EQ(p->GetString("f", "d"), "d");
        EXPECT_EQ(p->GetFloat("i", -1.f), -1.f);
        EXPECT_EQ(p->GetInt("s", -1), -1);
        EXPECT_EQ(p->GetInt("missing", 9), 9);
        EXPECT_TRUE(p->HasKey("f"));
    }
    // Setting with another type replaces the value and its type.
    prefs.SetInt("f", 4);
    EXPECT_EQ(prefs.GetInt("f"), 4);
    EXPECT_EQ(prefs.GetFloat("f", -1.f), -1.f);
}

TEST_F(PrefsTest, DeletionsAreWrittenToo) {
    {
        Prefs prefs(dir_);
        prefs.SetInt("a", 1);
        prefs.SetInt("b", 2);
        prefs.Save();
        // Comes after the Save, so only the flush on destruction can carry this deletion to the
        // file.
        prefs.DeleteKey("a");
        EXPECT_FALSE(prefs.HasKey("a"));
    }  // destruction flushes
    {
        Prefs prefs(dir_);
        EXPECT_FALSE(prefs.HasKey("a"));
        EXPECT_EQ(prefs.GetInt("b"), 2);
        prefs.DeleteAll();
    }
    Prefs prefs(dir_);
    EXPECT_EQ(prefs.Count(), 0u);
    // An emptied store writes an empty object; it does not delete the file.
    EXPECT_EQ(nlohmann::json::parse(ReadFile()), nlohmann::json::object());
}

TEST_F(PrefsTest, WritesOnlyWhenSomethingChanged) {
    Prefs prefs(dir_);
    EXPECT_TRUE(prefs.Flush());
    EXPECT_FALSE(fs::exists(File())) << "a clean store must not create the file";

    prefs.SetInt("a", 1);
    EXPECT_TRUE(prefs.IsDirty());
    ASSERT_TRUE(prefs.Flush());

    // Overwrite the file behind the store's back: a flush that writes would
    // replace this marker.
    WriteFile("marker");
    EXPECT_TRUE(prefs.Flush());
    // Setting an equal value must leave the store not dirty. Otherwise the Save below would
    // replace the marker.
    prefs.SetInt("a", 1);     // same value
    prefs.DeleteKey("none");  // nothing to delete
    EXPECT_FALSE(prefs.IsDirty());
    prefs.Save();
    EXPECT_EQ(ReadFile(), "marker");

    prefs.SetInt("a", 2);
    prefs.Save();
    EXPECT_EQ(Prefs(dir_).GetInt("a"), 2);
    EXPECT_EQ(DirEntries(), std::vector<std::string>{"prefs.json"}) << "temporary file left behind";
}

TEST_F(PrefsTest, ADamagedFileGivesDefaultsAndOneWarningAndIsKeptUntilTheNextWrite) {
    // Each pair is the file's content and a fragment the warning must contain. The first three are
    // not valid JSON; the last two parse, but their top level is not an object. The binary case
    // gives its length, 10, because the zero bytes would otherwise end the string early.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"{\"a\": {\"int\": 1}", "parse error"},  // cut short
        {"", "parse error"},
        {std::string("\x89PNG\r\n\x1a\n\0\0", 10), "parse error"},
        {"[1, 2, 3]", "expected a JSON object"},
        {"\"text\"", "expected a JSON object"},
    };
    for (const auto& [content, fragment] : cases) {
        SCOPED_TRACE(::testing::PrintToString(content));
        log_->Clear();
        WriteFile(content);
        {
            // Built empty and then opened, since only Open returns whether loading worked. Leaving
            // the scope destroys the store, which must not write because nothing was set.
            Prefs prefs;
            EXPECT_FALSE(prefs.Open(dir_));
            EXPECT_EQ(prefs.Count(), 0u);
            EXPECT_EQ(prefs.GetInt("a", 5), 5);
            const auto warnings = log_->Lines(LogLevel::Warning);
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_NE(warnings[0].find(File().string()), std::string::npos) << warnings[0];
            EXPECT_NE(warnings[0].find(fragment), std::string::npos) << warnings[0];
        }
        EXPECT_EQ(ReadFile(), content) << "the damaged file must stay until a write replaces it";
    }

    // Opens over the last damaged content and then replaces it, showing that a store which failed
    // to load can still be written.
    Prefs prefs(dir_);
    prefs.SetInt("a", 3);
    ASSERT_TRUE(prefs.Flush());
    EXPECT_EQ(Prefs(dir_).GetInt("a"), 3);
}

TEST_F(PrefsTest, BadEntriesAreSkippedAndTheRestKept) {
    WriteFile(R"({
        "good": {"int": 1},
        "text": {"int": "1"},
        "huge": {"int": 5000000000},
        "fraction": {"int": 1.5},
        "both": {"int": 1, "float": 2},
        "kind": {"bool": true},
        "plain": 4,
        "wide": {"float": 1e300},
        "whole": {"float": 2}
    })");
    // Only "good" and "whole" load. 5000000000 exceeds the int32 maximum of 2147483647 and 1e300
    // exceeds the largest float, about 3.4e38, while the whole number 2 is accepted as a float.
    // The seven skipped entries share one warning.
    Prefs prefs(dir_);
    EXPECT_EQ(prefs.GetInt("good"), 1);
    EXPECT_EQ(prefs.GetFloat("whole"), 2.f);
    EXPECT_EQ(prefs.Count(), 2u);
    const auto warnings = log_->Lines(LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("skipped 7 entries"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find(File().string()), std::string::npos) << warnings[0];
}

TEST_F(PrefsTest, AFileThatCannotBeReadGivesAWarning) {
    fs::create_directory(File());  // a folder where the file should be
    Prefs prefs;
    EXPECT_FALSE(prefs.Open(dir_));
    EXPECT_EQ(log_->Count(LogLevel::Warning, File().string()), 1);

    // Neither can it be replaced: the write fails, says so once, cleans up its
    // temporary file and keeps the change for a later attempt.
    prefs.SetInt("a", 1);
    EXPECT_FALSE(prefs.Flush());
    // The second failure is silent, so a store retried again and again does not fill the log; the
    // single error is counted below.
    EXPECT_FALSE(prefs.Flush());
    EXPECT_EQ(log_->Lines(LogLevel::Error).size(), 1u);
    EXPECT_TRUE(prefs.IsDirty());
    EXPECT_EQ(DirEntries(), std::vector<std::string>{"prefs.json"});

    // With the folder gone the path is free, and the change kept through both failures is written.
    fs::remove(File());
    EXPECT_TRUE(prefs.Flush());
    EXPECT_EQ(Prefs(dir_).GetInt("a"), 1);
}

TEST_F(PrefsTest, AMissingDataFolderIsCreatedByTheFirstWrite) {
    const fs::path nested = dir_ / "a" / "b";
    // Opening a store on a folder that does not exist is a normal first start: the log must stay
    // empty, and Flush has to create both levels, "a" and "b".
    Prefs prefs(nested);
    prefs.SetString("k", "v");
    ASSERT_TRUE(prefs.Flush());
    EXPECT_EQ(Prefs(nested).GetString("k"), "v");
    EXPECT_TRUE(log_->Entries().empty());
}

TEST_F(PrefsTest, TextThatIsNotUtf8IsStoredInAFormTheFileCanHold) {
    Prefs prefs(dir_);
    // 0xff never occurs in UTF-8 and 0xc3 starts a two-byte sequence that is not finished, so each
    // becomes its own U+FFFD, the bytes EF BF BD.
    prefs.SetString("k", "ok\xff\xc3");
    EXPECT_EQ(prefs.GetString("k"), "ok\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(log_->Lines(LogLevel::Warning).size(), 1u);
    prefs.SetInt("bad\xfe key", 1);
    // Lookup must convert the key the same way as SetInt did; comparing the raw bytes with the
    // stored key would miss it.
    EXPECT_EQ(prefs.GetInt("bad\xfe key"), 1);
    ASSERT_TRUE(prefs.Flush());
    Prefs reloaded(dir_);
    EXPECT_EQ(reloaded.GetString("k"), prefs.GetString("k"));
    EXPECT_EQ(reloaded.GetInt("bad\xfe key"), 1);
}

TEST_F(PrefsTest, CurrentFallsBackToAStoreThatNeverWrites) {
    EngineContext engine;
    Prefs& fallback = Prefs::Current();
    EXPECT_TRUE(fallback.FilePath().empty());
    fallback.SetInt("x", 1);
    // With no file path a flush has nothing to write and still reports success; the value lives in
    // memory only.
    EXPECT_TRUE(fallback.Flush());
    EXPECT_EQ(fallback.GetInt("x"), 1);
    fallback.DeleteAll();

    {
        EngineContext run;
        // The newer context's store takes over as current, so a write through Current() must show
        // up in it and not in the fallback.
        Prefs& store = run.Provide(std::make_unique<Prefs>(dir_));
        Prefs::Current().SetInt("x", 2);
        EXPECT_EQ(store.GetInt("x"), 2);
    }
    // The run's store went with its engine.
    EXPECT_EQ(&Prefs::Current(), &fallback);
    // Nothing called Save, so this value reached the file through the flush when the context
    // destroyed its store.
    EXPECT_EQ(Prefs(dir_).GetInt("x"), 2);
}

}  // namespace
}  // namespace engine
