/*
 * Runs the store's command-line actions against a file held in memory and checks the exit status,
 * both output streams and the bytes left behind. Each test goes through one helper that builds a
 * command for the same path, so successive calls in a test act on one file, and a later get or
 * dump sees what an earlier set wrote. Results are read back through the tool itself, and where
 * the stored form matters the raw bytes are compared or decoded directly. Failures are expected to
 * give status 1 and a message on the error stream.
 */
#include "storage/StoreTool.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "StorageTestSupport.h"
#include "storage/SavableFormat.h"

namespace storage {
namespace {

using Action = StoreCommand::Action;
using testing::Bytes;

constexpr const char* kPath = "s.bin";

struct Outcome {
    int status;
    std::string out, err;
};

class StoreToolTest : public ::testing::Test {
  protected:
    // Arguments an action does not need stay empty strings: Dump passes none, Get and Delete leave
    // out the value. The streams are new for every call, so an outcome holds the output of that
    // command alone.
    Outcome Do(Action action, std::string section = {}, std::string id = {}, std::string value = {}) {
        std::ostringstream out, err;
        const int status = RunStoreCommand({kPath, action, section, id, value}, file_, out, err);
        return {status, out.str(), err.str()};
    }
    testing::MemoryFile file_;
};

TEST_F(StoreToolTest, MissingFileDumpsAsSevenEmptySections) {
    const Outcome r = Do(Action::Dump);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // ordered_json keeps the keys in the order they were printed, where plain json would sort them
    // by name and hide a wrong section order.
    const auto json = nlohmann::ordered_json::parse(r.out);
    std::vector<std::string> names;
    for (const auto& [name, entries] : json.items()) {
        names.push_back(name);
        EXPECT_TRUE(entries.is_array() && entries.empty()) << name;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Int", "UInt", "Long", "ULong", "Float", "Double", "String"}));
    // Dumping must not create the file as a side effect.
    EXPECT_FALSE(file_.Has(kPath));
}

TEST_F(StoreToolTest, SetGetDeleteAndDumpShowEveryType) {
    struct Case {
        const char* section;
        const char* typed;  // as given to set
        const char* shown;  // as get prints it
    };
    // The integers sit at the ends of their ranges, where a narrower type or a wrong sign would
    // show. The mixed case of "uint" and "LONG" checks that section names match regardless of
    // case, and using id 7 throughout checks that sections do not share ids.
    const Case cases[] = {
        {"Int", "-2147483648", "-2147483648"},
        {"uint", "4294967295", "4294967295"},
        {"LONG", "-9223372036854775808", "-9223372036854775808"},
        {"ULong", "18446744073709551615", "18446744073709551615"},
        {"Float", "0.1", "0.1"},
        {"Double", "-Infinity", "-Infinity"},
        {"String", "caf\xC3\xA9 au lait", "caf\xC3\xA9 au lait"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Do(Action::Set, c.section, "7", c.typed).status, 0) << c.section;
        const Outcome got = Do(Action::Get, c.section, "7");
        EXPECT_EQ(got.status, 0) << c.section;
        EXPECT_EQ(got.out, std::string(c.shown) + "\n") << c.section;
    }
    // Id 3 is added after id 7 and expected after it in the dump: entries keep the order of
    // insertion and are not sorted by id.
    ASSERT_EQ(Do(Action::Set, "Int", "3", "42").status, 0);

    const auto json = nlohmann::json::parse(Do(Action::Dump).out);
    EXPECT_EQ(json["Int"], nlohmann::json::parse(R"([{"id":7,"value":-2147483648},{"id":3,"value":42}])"));
    // The float nearest 0.1 widens to about 0.100000001490116, which would not equal the double
    // 0.1.
    EXPECT_EQ(json["Float"][0]["value"].get<double>(), 0.1);  // its shortest form, not the widened one
    // JSON has no number for infinity, so the dump gives it as a string.
    EXPECT_EQ(json["Double"][0]["value"], "-Infinity");
    EXPECT_EQ(json["String"][0]["value"], "caf\xC3\xA9 au lait");

    // Deleting id 7 from Int must leave Int's id 3 and the id 7 of other sections; the ULong count
    // stands for the latter.
    EXPECT_EQ(Do(Action::Delete, "Int", "7").status, 0);
    DataSource d;
    ReadReport report;
    DecodeDataSource(file_.Get(kPath), d, report);
    EXPECT_TRUE(report.Clean());
    EXPECT_EQ(d.IntIds, (std::vector<uint16_t>{3}));
    EXPECT_EQ(d.CountULong, 1);
}

TEST_F(StoreToolTest, BadInputSaysWhatWasWrongAndChangesNothing) {
    ASSERT_EQ(Do(Action::Set, "Int", "1", "5").status, 0);
    const Bytes before = file_.Get(kPath);
    struct Case {
        Action action;
        const char* section;
        const char* id;
        const char* value;
        const char* message;
    };
    // The numbers lie just past a limit: 65536 is one over a 16-bit id, 2147483648 one over a
    // signed 32-bit value, and 1e39 exceeds the largest float, about 3.4e38. "12abc" must not pass
    // as 12, nor -1 wrap round to a large UInt.
    const Case cases[] = {
        {Action::Set, "Bool", "1", "1", "SECTION \"Bool\" is not one of Int, UInt"},
        {Action::Set, "Int", "65536", "1", "ID \"65536\" is not a whole number from 0 to 65535"},
        {Action::Set, "Int", "-1", "1", "ID \"-1\""},
        {Action::Set, "Int", "1", "2147483648", "VALUE \"2147483648\" is not a whole number"},
        {Action::Set, "UInt", "1", "-1", "VALUE \"-1\""},
        {Action::Set, "Int", "1", "12abc", "VALUE \"12abc\""},
        {Action::Set, "Float", "1", "1e39", "range of a 32-bit float"},
        {Action::Set, "Double", "1", "", "VALUE \"\""},
        {Action::Get, "Int", "2", "", "holds no Int entry with id 2"},
        {Action::Delete, "String", "1", "", "holds no String entry with id 1; nothing was deleted"},
    };
    for (const auto& c : cases) {
        const Outcome r = Do(c.action, c.section, c.id, c.value);
        EXPECT_EQ(r.status, 1) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    // One comparison after the loop covers all the cases, since a change made by any of them would
    // still be there unless a later one undid it.
    EXPECT_EQ(file_.Get(kPath), before);
}

TEST_F(StoreToolTest, DamagedFileIsShownWithAWarningButNotChanged) {
    // Int id 5 = 42, then a String section whose text runs past the end.
    const Bytes damaged = testing::Hex({0x01, 0x00, 0x2A, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x00,
                                        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x09, 0x61});
    // The ten zero bytes after the Int entry are the empty counts of the five sections between Int
    // and String.
    file_.Put(kPath, damaged);
    const Outcome dump = Do(Action::Dump);
    EXPECT_EQ(dump.status, 0);
    EXPECT_NE(dump.err.find("warning: \"s.bin\" is damaged"), std::string::npos) << dump.err;
    // The warning goes to the error stream only, so the output still parses as JSON and holds the
    // entries before the damage.
    EXPECT_EQ(nlohmann::json::parse(dump.out)["Int"][0]["value"], 42);

    // Id 5 itself is readable, yet the set is refused: rewriting the file would lose the part that
    // could not be decoded.
    const Outcome set = Do(Action::Set, "Int", "5", "43");
    EXPECT_EQ(set.status, 1);
    EXPECT_NE(set.err.find("left unchanged"), std::string::npos) << set.err;
    EXPECT_EQ(file_.Get(kPath), damaged);
}

TEST_F(StoreToolTest, FileThatCannotBeReadOrWrittenIsAnError) {
    // A file that cannot be read is not treated like a missing one, which dumps as empty with
    // status 0.
    file_.FailReads(true);
    Outcome r = Do(Action::Dump);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot read \"s.bin\": permission denied"), std::string::npos) << r.err;

    // Reads work again here, so the failure reported can only come from the write.
    file_.FailReads(false);
    file_.FailWrites(true);
    r = Do(Action::Set, "Int", "1", "1");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot write \"s.bin\": no space left"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace storage
