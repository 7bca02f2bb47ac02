/*
 * Checks the store's sections of ids and values, one per type and kept in append order, together
 * with its counter of changes. Tests open a store on an in-memory file, call the Save, Get and
 * Delete methods, and compare the answers or a snapshot of the arrays with what is expected. One
 * test opens a second store on the same file to check the round trip through bytes. The last one
 * runs a long random sequence against a plain reference section, which must hold identical arrays
 * after the same calls.
 */
#include "storage/SavableAPI.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "StorageTestSupport.h"
#include "engine/core/Log.h"
#include "storage/SavableFormat.h"

namespace storage {
namespace {

using testing::MemoryFile;

constexpr const char* kPath = "store.bin";

class SavableAPITest : public ::testing::Test {
  protected:
    // Every store opened within a test gets the same file_, so a later one reads what an earlier
    // one wrote. With a pass of one hour, writing is in practice left to destruction.
    std::unique_ptr<SavableAPI> Open() {
        return std::make_unique<SavableAPI>(SavableContext{kPath}, file_, std::chrono::hours(1));
    }
    std::shared_ptr<MemoryFile> file_ = std::make_shared<MemoryFile>();
};

TEST_F(SavableAPITest, GetOfAnAbsentIdStoresTheDefaultWithoutCountingAChange) {
    auto store = Open();
    // The miss appends the default as a real entry but leaves SavedTimes alone, so a Get by itself
    // gives the worker nothing to write.
    EXPECT_EQ(store->GetInt(7, 5), 5);
    const DataSource d = store->DataSource();
    EXPECT_EQ(d.IntIds, (std::vector<uint16_t>{7}));
    EXPECT_EQ(d.Ints, (std::vector<int32_t>{5}));
    EXPECT_EQ(d.CountInts, 1);
    EXPECT_EQ(store->SavedTimes(), 0u);
    EXPECT_EQ(store->GetInt(7, 99), 5);  // now stored: the default is ignored
}

TEST_F(SavableAPITest, SavesOverwriteDeletesKeepOrderAndEveryChangeCounts) {
    auto store = Open();
    store->SaveInt(7, 1);
    store->SaveInt(7, 2);
    EXPECT_EQ(store->DataSource().Ints, (std::vector<int32_t>{2}));
    EXPECT_EQ(store->SavedTimes(), 2u);

    store->SaveInt(1, 10);
    store->SaveInt(2, 20);
    store->SaveInt(3, 30);
    // The section is now 7, 1, 2, 3. Removing the first and a middle entry must leave 1, 3 with
    // their values still paired.
    store->DeleteInt(7);
    store->DeleteInt(2);
    const DataSource d = store->DataSource();
    EXPECT_EQ(d.IntIds, (std::vector<uint16_t>{1, 3}));
    EXPECT_EQ(d.Ints, (std::vector<int32_t>{10, 30}));
    EXPECT_EQ(d.CountInts, 2);

    // Deleting what is not there changes nothing but still counts.
    const uint64_t before = store->SavedTimes();
    store->DeleteLong(42);
    EXPECT_EQ(store->SavedTimes(), before + 1);
    EXPECT_EQ(store->DataSource(), d);
}

TEST_F(SavableAPITest, SectionsAreIndependent) {
    auto store = Open();
    store->SaveString(4, "four");
    store->SaveInt(4, 9);
    store->SaveDouble(4, 2.5);
    store->DeleteInt(4);
    EXPECT_EQ(store->GetString(4, "none"), "four");
    EXPECT_EQ(store->GetDouble(4, 0), 2.5);
    EXPECT_EQ(store->DataSource().CountInts, 0);
}

TEST_F(SavableAPITest, GetFloatWidensTheStoredSinglePrecisionValue) {
    auto store = Open();
    store->SaveFloat(1, 0.1f);
    // This is 0.1f widened to double, which is not the double 0.1. The comparison is exact, so the
    // literal has to spell out the single-precision value.
    EXPECT_EQ(store->GetFloat(1, 0.f), 0.10000000149011612);
    EXPECT_EQ(store->GetFloat(2, 0.1f), 0.10000000149011612);  // the default too
}

TEST_F(SavableAPITest, StringIdsAreTheLiveArray) {
    auto store = Open();
    // Taken while the section is still empty: the reference must stay valid as entries arrive, and
    // it shows ids in append order, not sorted.
    const std::vector<uint16_t>& ids = store->GetAllIdsOfString();
    store->SaveString(3, "a");
    store->SaveString(1, "b");
    EXPECT_EQ(ids, (std::vector<uint16_t>{3, 1}));
    EXPECT_EQ(&ids, &store->GetAllIdsOfString());
}

TEST_F(SavableAPITest, TheSixtyFiveThousandFiveHundredThirtySixthEntryIsRefused) {
    auto store = Open();
    // Ids 0 to 65534 make 65535 entries, the most that a two-byte count can express.
    for (uint32_t id = 0; id < 65535; ++id)
        store->SaveInt(static_cast<uint16_t>(id), static_cast<int32_t>(id));
    const uint64_t changes = store->SavedTimes();

    engine::ScopedLogCapture log;
    store->SaveInt(65535, 1);
    // On a full section a Get still returns its default but cannot store it, hence the second
    // logged error.
    EXPECT_EQ(store->GetInt(65535, 7), 7);
    EXPECT_EQ(log->Count(engine::LogLevel::Error, "Int section already holds 65535 entries"), 2);
    // A refused save is not counted, unlike the delete of an absent id.
    EXPECT_EQ(store->SavedTimes(), changes);
    DataSource d = store->DataSource();
    EXPECT_EQ(d.CountInts, 65535);
    EXPECT_EQ(d.IntIds.size(), 65535u);
    EXPECT_EQ(d.Ints.size(), 65535u);

    // A full section still takes overwrites, and the whole store still writes.
    store->SaveInt(100, -100);
    EXPECT_EQ(store->GetInt(100, 0), -100);
    EXPECT_NO_THROW(EncodeDataSource(store->DataSource()));

    // Once there is room again, the new id goes at the end.
    store->DeleteInt(0);
    // Removing id 0 left 65534 entries, so this one fits. The order is then 1 to 65534 followed by
    // 65535.
    store->SaveInt(65535, 1);
    d = store->DataSource();
    EXPECT_EQ(d.IntIds.back(), 65535);
    EXPECT_EQ(d.IntIds.front(), 1);
    EXPECT_EQ(d.CountInts, 65535);
}

TEST_F(SavableAPITest, WhatWasStoredIsWhatTheNextStoreReads) {
    {
        auto store = Open();
        // This value and the next are too large for the signed type of the same width.
        store->SaveUInt(1, 4'000'000'000u);
        store->SaveULong(2, 1ull << 63);
        store->SaveString(3, "caf\xC3\xA9");
        store->GetLong(4, -5);  // a default travels with the next write
        store->SaveFloat(5, 1.5f);
    }  // destruction writes what the worker had not yet written
    auto again = Open();
    EXPECT_EQ(again->GetUInt(1, 0), 4'000'000'000u);
    EXPECT_EQ(again->GetULong(2, 0), 1ull << 63);
    EXPECT_EQ(again->GetString(3, ""), "caf\xC3\xA9");
    EXPECT_EQ(again->GetLong(4, 0), -5);
    EXPECT_EQ(again->GetFloat(5, 0), 1.5);
    // The counter starts afresh with each store. Loading is not a change, and neither were the
    // Gets above.
    EXPECT_EQ(again->SavedTimes(), 0u);
}

// The section operations in their plainest form: arrays copied whole at
// every append, the first match for overwrite and read, the last for delete.
// Our store must give the same answers and leave the same arrays.
template <typename T>
struct PlainSection {
    // Runs parallel to values: entry i is ids[i] with values[i]. Ids may repeat, because the seed
    // puts duplicates in.
    std::vector<uint16_t> ids;
    std::vector<T> values;

    // Overwrites the first match only, so a later duplicate keeps its old value. An id that is not
    // there is appended.
    void Update(uint16_t id, T value) {
        for (size_t i = 0; i < ids.size(); ++i) {
            if (ids[i] == id) {
                values[i] = value;
                return;
            }
        }
        std::vector<uint16_t> newIds(ids.size() + 1);
        std::vector<T> newValues(values.size() + 1);
        for (size_t i = 0; i < ids.size(); ++i)
            newIds[i] = ids[i], newValues[i] = values[i];
        newIds.back() = id;
        newValues.back() = value;
        ids = std::move(newIds);
        values = std::move(newValues);
    }
    void Delete(uint16_t id) {
        // The test comes before the decrement, so index 0 is still visited and an empty section
        // never enters the body. Only one entry goes: with id 0 at positions 0 and 30, the first
        // Delete removes position 30 and a Get still finds the value at position 0.
        for (size_t i = ids.size(); i-- > 0;) {
            if (ids[i] == id) {
                ids.erase(ids.begin() + static_cast<long>(i));
                values.erase(values.begin() + static_cast<long>(i));
                return;
            }
        }
    }
    // A miss appends the fallback, as the store does. A Get therefore changes the arrays and has
    // to be issued on both sides.
    T Get(uint16_t id, T fallback) {
        for (size_t i = 0; i < ids.size(); ++i) {
            if (ids[i] == id)
                return values[i];
        }
        Update(id, fallback);
        return fallback;
    }
};

TEST_F(SavableAPITest, MatchesThePlainAlgorithmOverRandomOperations) {
    // Start from a file whose Int and String sections hold duplicate ids (as a
    // damaged file can), large enough for the id index to be in play.
    DataSource seed;
    PlainSection<int32_t> ints;
    PlainSection<std::string> strings;
    for (int i = 0; i < 40; ++i) {
        // Over 40 entries, i % 30 repeats ids 0 to 9 and i % 35 repeats ids 0 to 4. The value i
        // tells the copies apart: Int id 3 holds 3 first and 33 later.
        const auto id = static_cast<uint16_t>(i % 30);
        ints.ids.push_back(id), ints.values.push_back(i);
        strings.ids.push_back(static_cast<uint16_t>(i % 35)), strings.values.push_back(std::to_string(i));
    }
    seed.CountInts = 40, seed.IntIds = ints.ids, seed.Ints = ints.values;
    seed.CountString = 40, seed.StringIds = strings.ids, seed.Strings = strings.values;
    file_->Put(kPath, EncodeDataSource(seed));
    auto store = Open();

    PlainSection<double> doubles;
    // A fixed seed, with a plain remainder instead of a library distribution, gives the same
    // sequence on every run and platform, so a failing step can be reproduced.
    std::mt19937 random(1234);
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // Goes up with saves and deletes but not with Gets, even when a Get appends its default.
    uint64_t changes = 0;
    for (int step = 0; step < 30'000; ++step) {
        // Ids from a range wider than the index threshold; deletes frequent
        // enough for sections to shrink back below it now and then.
        const auto id = static_cast<uint16_t>(pick(step % 5000 < 2500 ? 70 : 20));
        const int value = pick(1000);
        // Ints get two cases for saving and two for deleting, strings one of each. Doubles are
        // never deleted, so their section only grows, up to the 70 possible ids.
        switch (pick(9)) {
            case 0:
            case 1:
                store->SaveInt(id, value), ints.Update(id, value), ++changes;
                break;
            case 2:
            case 3:
                store->DeleteInt(id), ints.Delete(id), ++changes;
                break;
            case 4:
                ASSERT_EQ(store->GetInt(id, value), ints.Get(id, value)) << "step " << step;
                break;
            case 5:
                store->SaveString(id, std::to_string(value)), strings.Update(id, std::to_string(value)),
                    ++changes;
                break;
            case 6:
                store->DeleteString(id), strings.Delete(id), ++changes;
                break;
            case 7:
                ASSERT_EQ(store->GetString(id, "d"), strings.Get(id, "d")) << "step " << step;
                break;
            case 8:
                if (pick(2))
                    store->SaveDouble(id, value / 8.0), doubles.Update(id, value / 8.0), ++changes;
                else
                    ASSERT_EQ(store->GetDouble(id, -1.0), doubles.Get(id, -1.0)) << "step " << step;
                break;
        }
        // Copying and comparing whole snapshots is costly, so it is done on each of the first 200
        // steps, while seeded duplicates are still about, and then on every thousandth. Step 29999
        // is one of those, so the final state is compared too.
        if (step % 1000 == 999 || step < 200) {
            const DataSource d = store->DataSource();
            ASSERT_EQ(d.IntIds, ints.ids) << "step " << step;
            ASSERT_EQ(d.Ints, ints.values) << "step " << step;
            ASSERT_EQ(d.CountInts, ints.ids.size()) << "step " << step;
            ASSERT_EQ(d.StringIds, strings.ids) << "step " << step;
            ASSERT_EQ(d.Strings, strings.values) << "step " << step;
            ASSERT_EQ(d.CountString, strings.ids.size()) << "step " << step;
            ASSERT_EQ(d.DoubleIds, doubles.ids) << "step " << step;
            ASSERT_EQ(d.Doubles, doubles.values) << "step " << step;
        }
    }
    EXPECT_EQ(store->SavedTimes(), changes);
}

}  // namespace
}  // namespace storage
