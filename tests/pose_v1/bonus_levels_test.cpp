/*
 * Checks how bonus level progress moves between the asset in memory and the text kept in prefs.
 * SetUp loads a one-entity scene and takes its store; the tests then save or load by index and
 * compare the stored text, the asset's record and the log. A save updates the record and writes
 * the whole of it as JSON under one key, and a load parses that text and hands back one entry. An
 * opened entry, an index outside the list or unreadable text comes back as the default entry.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/prefs/Prefs.h"
#include "pose_v1/BonusLevels.h"
#include "pose_v1/PoseContentTest.h"
#include "pose_v1/SaveAndWriteUtility.h"

namespace pose_v1::testing {
namespace {

constexpr const char* kKey = "_levelDataReference";

class BonusLevelsTest : public PoseContentTest {
  protected:
    void SetUp() override {
        Load(R"([{"name": "Bonus", "components": [{"type": "SaveAndWriteUtility", "fields":
                   {"levelDataReference": {"asset": "assets/bonus/BonusLevels.json"}}}]}])");
        store = First<SaveAndWriteUtility>();
        // A fatal failure here skips the test body, so Record() can dereference both pointers
        // unchecked.
        ASSERT_TRUE(store && store->LevelDataReference());
    }
    BonusLevel& Record() { return store->LevelDataReference()->bonusLevel; }
    std::string Stored() { return prefs.GetString(kKey, "<none>"); }

    SaveAndWriteUtility* store = nullptr;
};

TEST_F(BonusLevelsTest, SavedProgressReadsBackAndOpenedEntriesComeBackClosed) {
    EXPECT_EQ(store->LoadFromPrefs(0), BonusLevelData{}) << "a fresh install";

    store->Save({.totalOpened = 5, .opened = false}, 1);
    const std::string expected =
        R"({"bonusLevel":1,"skipped":false,"allBonusLevels":[{"totalOpened":0,"opened":false},)"
        R"({"totalOpened":5,"opened":false},{"totalOpened":0,"opened":false}]})";
    EXPECT_EQ(Stored(), expected);
    EXPECT_EQ(store->JsonString(), expected);
    EXPECT_EQ(Record().bonusLevel, 1) << "the asset changes in memory too";
    EXPECT_EQ(log->Count(engine::LogLevel::Info, "levelDataReference.bonusLevel.allBonusLevels[i] "), 1);
    EXPECT_EQ(store->LoadFromPrefs(1), (BonusLevelData{.totalOpened = 5, .opened = false}));

    store->Save({.totalOpened = 4, .opened = true}, 2);
    EXPECT_EQ(store->LoadFromPrefs(2), BonusLevelData{}) << "opened: handed back closed, count reset";
    EXPECT_NE(Stored().find(R"({"totalOpened":4,"opened":true})"), std::string::npos)
        << "the stored text keeps the entry as saved";
    // Entry 1 is still there after entry 2 was saved, since the stored text holds the full list.
    EXPECT_EQ(store->LoadFromPrefs(1), (BonusLevelData{.totalOpened = 5, .opened = false}));
}

TEST_F(BonusLevelsTest, AnIndexOutsideTheListOnlyRecordsTheIndex) {
    // Must be a copy: Record() returns a reference to the live asset, which Save changes.
    const BonusLevel before = Record();
    // The list holds entries 0 to 2, so these are the nearest indexes past either end.
    for (const int index : {3, -1}) {
        SCOPED_TRACE(index);
        store->Save({.totalOpened = 9, .opened = true}, index);
        EXPECT_EQ(Record().bonusLevel, index);
        EXPECT_EQ(Record().allBonusLevels, before.allBonusLevels);
        EXPECT_EQ(Stored(), ToJsonText(Record()));
        EXPECT_EQ(store->LoadFromPrefs(index), BonusLevelData{});
    }
}

TEST_F(BonusLevelsTest, UnreadableStoredTextGivesAFreshEntryAWarningAndStaysAsItIs) {
    // The last text is valid JSON with a sound entry 0, but 1e300 fits no integer, and that alone
    // rejects the whole text.
    const char* texts[] = {
        "not json {", "[1, 2]", R"({"allBonusLevels": 3})",
        R"({"allBonusLevels": [{"totalOpened": 2, "opened": "yes"}]})",
        R"({"bonusLevel": 1e300, "allBonusLevels": [{"totalOpened": 2, "opened": false}]})"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        // Cleared for each text, so the single warning counted below comes from this load.
        log->Clear();
        prefs.SetString(kKey, text);
        EXPECT_EQ(store->LoadFromPrefs(0), BonusLevelData{});
        EXPECT_EQ(Warnings(kKey), 1);
        EXPECT_EQ(Stored(), text);
    }
    // Keys it lacks keep their defaults; keys it does not know are ignored.
    prefs.SetString(kKey, R"({"allBonusLevels": [{"totalOpened": 2, "extra": 1}]})");
    EXPECT_EQ(store->LoadFromPrefs(0), (BonusLevelData{.totalOpened = 2, .opened = false}));
}

}  // namespace
}  // namespace pose_v1::testing
