// The event journal's file form and the SDK settings' sources and errors.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/sdk/Journal.h"
#include "engine/sdk/Settings.h"

namespace engine::sdk {
namespace {

namespace fs = std::filesystem;

// A uniquely named directory that lives as long as the object, so tests can write settings and
// journal files without meeting each other's.
class TempDir {
  public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "limber-sdk-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs the string's own writable
        // buffer, and the finished name is read back from pattern.
        if (::mkdtemp(pattern.data()))
            path_ = pattern;
    }
    ~TempDir() {
        // The error_code overload reports a failed removal through ec instead of throwing, which
        // would end the program if it left a destructor.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }
    void Write(const std::string& name, const std::string& text) const {
        // An ofstream does not create missing folders, so the parent is made first. Opening
        // without append mode truncates, so writing the same name again replaces the old text.
        fs::create_directories((path_ / name).parent_path());
        std::ofstream(path_ / name, std::ios::binary) << text;
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(path_ / name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

  private:
    fs::path path_;
};

TEST(SdkJournal, LinesWrittenBeforeAndAfterOpeningReachTheFileInOrder) {
    TempDir dir;
    {
        // The inner scope destroys the journal before the file is read back, so the check sees
        // what a finished run leaves behind.
        Journal journal;
        // Recorded while no file is open: the journal has to keep the line and write it out, ahead
        // of later ones, once OpenFile succeeds.
        journal.Record("publisher", "AddInitializedHandler");
        ASSERT_TRUE(journal.OpenFile(dir.path() / "data"));
        journal.Record("social", "LogAppEvent", {{"name", "x"}, {"parameters", {{"level", 3}}}});
    }
    const std::string text = dir.Read("data/events.jsonl");
    EXPECT_EQ(text,
              "{\"frame\":0,\"sdk\":\"publisher\",\"call\":\"AddInitializedHandler\",\"args\":{}}\n"
              "{\"frame\":0,\"sdk\":\"social\",\"call\":\"LogAppEvent\",\"args\":{\"name\":\"x\","
              "\"parameters\":{\"level\":3}}}\n");

    // A second run appends; a line torn by a crash is skipped on reading.
    {
        Journal journal;
        ASSERT_TRUE(journal.OpenFile(dir.path() / "data"));
        journal.Record("haptics", "LightImpact");
    }
    // Adds a fourth line that stops in the middle of a string, after two lines from the first run
    // and one from the second.
    std::ofstream(dir.path() / "data/events.jsonl", std::ios::app) << "{\"frame\":4,\"sdk\":\"soc";
    ScopedLogCapture log;
    const auto entries = Journal::ReadFile(dir.path() / "data/events.jsonl");
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[2].sdk, "haptics");
    EXPECT_EQ(entries[1].args["parameters"]["level"], 3);
    EXPECT_EQ(log->Count(LogLevel::Warning, "line 4"), 1);
}

TEST(SdkJournal, RedactedShowsOnlyWhetherAndHowLong) {
    EXPECT_EQ(Redacted(""), "<empty>");
    const std::string shown = Redacted("0123456789abcdef");
    EXPECT_EQ(shown.find("0123"), std::string::npos);
    // The sample has 16 characters but does not contain the digits "16" side by side, so finding
    // them means the length was printed.
    EXPECT_NE(shown.find("16"), std::string::npos);
}

TEST(SdkSettings, DataFolderOverridesContentFieldByField) {
    TempDir content, data;
    content.Write("settings.json", R"({
        "account": {"mediation_sdk_key": "content-key", "rewarded_ad_unit_id": "aaaa"},
        "publisher": {"init_delay": 1.5},
        "ads": {"seconds": 4, "outcome": "close"},
        "remote": {"AppVersion": "1", "Other": "x"}
    })");
    data.Write("settings.json",
               R"({"account": {"rewarded_ad_unit_id": "bbbb"}, "publisher": {"init_delay": "never"}})");
    data.Write("remote_config.json", R"({"AppVersion": "7"})");

    // Sources apply from weakest to strongest: content folder, data folder, then the arguments.
    // AppVersion goes from "1" to "7" in remote_config.json and ends as "0"; seconds goes from 4
    // to 0.25. A field that a stronger source leaves out keeps its earlier value, as
    // mediation_sdk_key does.
    const Settings s =
        Settings::Load(content.path(), data.path(), {"AppVersion=0"}, "outcome=fail,seconds=0.25");
    EXPECT_EQ(s.account.mediationSdkKey, "content-key");
    EXPECT_EQ(s.account.rewardedAdUnitId, "bbbb");
    EXPECT_EQ(s.account.bannerAdUnitId, "");
    // The text "never" is a valid init_delay: it clears the optional, overriding the content
    // folder's 1.5.
    EXPECT_FALSE(s.publisher.initDelay.has_value());
    EXPECT_EQ(s.ads.outcome, RewardOutcome::Fail);
    EXPECT_DOUBLE_EQ(s.ads.seconds, 0.25);
    EXPECT_EQ(s.remote.at("AppVersion"), "0");  // command line beats the file
    EXPECT_EQ(s.remote.at("Other"), "x");
}

TEST(SdkSettings, BadValuesAreNamedAndLeaveTheRestApplied) {
    struct Case {
        const char* ads;
        const char* warning;  // fragment of the one warning expected
    };
    // Where a case has two entries the bad one comes first, so the good one takes effect only if
    // parsing goes on after an error. The last case has a key with no equals sign.
    const Case cases[] = {
        {"available=maybe,seconds=3", "\"available\" must be true or false"},
        {"outcome=win,seconds=3", "\"outcome\" must be one of"},
        {"seconds=-1,outcome=close", "\"seconds\" must be a number of seconds"},
        {"seconds=abc,outcome=close", "\"seconds\" must be a number of seconds"},
        {"colour=red,seconds=3", "unknown key \"colour\""},
        {"seconds", "\"seconds\" must be KEY=VALUE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ads);
        ScopedLogCapture log;
        Settings s;
        EXPECT_FALSE(s.ApplyAdsArg(c.ads));
        // Exactly one warning: the bad entry must be reported once, and the good one must not be
        // reported at all.
        ASSERT_EQ(log->Lines(LogLevel::Warning).size(), 1u);
        EXPECT_TRUE(log->Contains(c.warning));
        EXPECT_TRUE(log->Contains("--ads"));
        // The good half of the argument still applies.
        if (std::string(c.ads).find("seconds=3") != std::string::npos) {
            EXPECT_DOUBLE_EQ(s.ads.seconds, 3.0);
        }
        if (std::string(c.ads).find("outcome=close") != std::string::npos) {
            EXPECT_EQ(s.ads.outcome, RewardOutcome::Close);
        }
    }
}

TEST(SdkSettings, DamagedFilesWarnWithTheirNameAndNeverShowAccountValues) {
    TempDir dir;
    struct Case {
        const char* text;
        const char* warning;
    };
    // The first two texts are unusable as a whole; the others are valid JSON with one unacceptable
    // value. Numbers are not converted to text, so an AppVersion of 0 is refused.
    const Case cases[] = {
        {"{not json", "not valid JSON"},
        {"[1, 2]", "expected a JSON object"},
        {R"({"account": {"mediation_sdk_key": 12345678901}})",
         "\"account.mediation_sdk_key\" must be a text value"},
        {R"({"publisher": {"init_delay": -2}})", "\"publisher.init_delay\" must be"},
        {R"({"remote": {"AppVersion": 0}})", "\"remote.AppVersion\" must be a text value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        dir.Write("settings.json", c.text);
        ScopedLogCapture log;
        Settings s;
        EXPECT_FALSE(s.ApplyFile(dir.path() / "settings.json"));
        EXPECT_TRUE(log->Contains(c.warning));
        EXPECT_TRUE(log->Contains((dir.path() / "settings.json").string()));
        // This is the key from the third case: the warning has to name the field without repeating
        // what was in it.
        EXPECT_FALSE(log->Contains("12345678901"));
        EXPECT_EQ(s.account.mediationSdkKey, "");
        // 0.5 is the default, and the rejected -2 must leave it in place rather than clear it.
        EXPECT_EQ(s.publisher.initDelay, std::optional<double>(0.5));
    }

    // The shipped file must exist; a tester's override need not.
    ScopedLogCapture log;
    Settings s;
    EXPECT_TRUE(s.ApplyFile(dir.path() / "missing.json"));
    EXPECT_FALSE(s.ApplyFile(dir.path() / "missing.json", /*required=*/true));
    // Both calls share this capture, so a count of one means that only one of them warned about
    // the absent file.
    EXPECT_EQ(log->Count(LogLevel::Warning, "file not found"), 1);
}

}  // namespace
}  // namespace engine::sdk
