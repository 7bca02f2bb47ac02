/*
 * Pins down the byte layout of a saved store and the way decoding treats input that is short or
 * damaged. Stores are built by hand, encoded, and compared with literal bytes or decoded again,
 * while broken input is spelled out byte by byte and decoded with a report. The decoder is
 * expected to keep the entries whose value and id it could both read, leave the rest empty, and
 * say in the report what went wrong and where. The last tests exercise single readers and the
 * encoder's refusal of inconsistent arrays.
 */
#include "storage/SavableFormat.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "StorageTestSupport.h"
#include "storage/ByteReaders.h"

namespace storage {
namespace {

using testing::Bytes;
using testing::Hex;

// Callers that care only about the data may leave the report out; any complaint then goes into a
// local one and is dropped.
DataSource Decode(const Bytes& bytes, ReadReport* report = nullptr) {
    DataSource data;
    ReadReport local;
    DecodeDataSource(bytes, data, report ? *report : local);
    return data;
}

DataSource ExampleStore() {
    DataSource d;
    d.CountInts = 1;
    d.IntIds = {5};
    d.Ints = {42};
    d.CountString = 1;
    d.StringIds = {1};
    d.Strings = {"abc"};
    return d;
}

// Each section is a two-byte count, then all values, then all ids, low byte first. Here: count 1,
// the value 42 in four bytes, id 5, ten zero bytes for five empty sections, count 1, the length 3
// with "abc", and id 1. That makes 2 + 4 + 2 + 10 + 2 + 4 + 2 = 26 bytes.
const Bytes kExample = Hex({0x01, 0x00, 0x2A, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                            0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x03, 0x61, 0x62, 0x63, 0x01, 0x00});

// One entry in every section, with values at the edges of their types.
DataSource FullStore() {
    DataSource d;
    d.CountInts = 2, d.IntIds = {1, 65535}, d.Ints = {std::numeric_limits<int32_t>::min(), -1};
    d.CountUInts = 1, d.UIntIds = {2}, d.UInts = {0xFFFF'FFFFu};
    d.CountLong = 1, d.LongIds = {3}, d.Longs = {std::numeric_limits<int64_t>::min()};
    d.CountULong = 1, d.ULongIds = {4}, d.ULongs = {0xFFFF'FFFF'FFFF'FFFFull};
    d.CountFloat = 2, d.FloatIds = {5, 6}, d.Floats = {-0.0f, 0.1f};
    d.CountDouble = 1, d.DoubleIds = {7}, d.Doubles = {-1e300};
    // The empty text still takes one byte for its length. The last id is 0, so the encoded file
    // ends in two zero bytes that are data and not padding.
    d.CountString = 2, d.StringIds = {8, 0}, d.Strings = {"", "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC"};
    return d;
}

TEST(SavableFormat, ExampleStoreIsTheTwentySixBytesAndReadsBackWithTrailingZeros) {
    EXPECT_EQ(EncodeDataSource(ExampleStore()), kExample);

    Bytes padded = kExample;
    padded.resize(kExample.size() + 230, 0);  // what a growable write buffer may leave behind
    ReadReport report;
    EXPECT_EQ(Decode(padded, &report), ExampleStore());
    EXPECT_TRUE(report.Clean()) << report.Detail;
}

TEST(SavableFormat, FileEndingRightAfterTheLastIdReadsCompletely) {
    const Bytes bytes = EncodeDataSource(FullStore());
    ReadReport report;
    const DataSource back = Decode(bytes, &report);
    EXPECT_TRUE(report.Clean()) << report.Detail;
    EXPECT_EQ(back, FullStore());
    EXPECT_EQ(back.StringIds.back(), 0);  // the very last two bytes of the file
    // Negative zero compares equal to zero, so the equality above would not notice a lost sign.
    EXPECT_TRUE(std::signbit(back.Floats[0]));
}

TEST(SavableFormat, NaNKeepsItsBits) {
    DataSource d;
    const float nanF = std::bit_cast<float>(0x7FC0'1234u);
    const double nanD = std::bit_cast<double>(0xFFF8'0000'0000'ABCDull);
    d.CountFloat = 1, d.FloatIds = {1}, d.Floats = {nanF};
    d.CountDouble = 1, d.DoubleIds = {1}, d.Doubles = {nanD};
    const DataSource back = Decode(EncodeDataSource(d));
    // A NaN is unequal even to itself, so the bit patterns are compared instead of the values.
    EXPECT_EQ(std::bit_cast<uint32_t>(back.Floats.at(0)), 0x7FC0'1234u);
    EXPECT_EQ(std::bit_cast<uint64_t>(back.Doubles.at(0)), 0xFFF8'0000'0000'ABCDull);
}

TEST(SavableFormat, StringLengthPrefixIsSevenBitGroupsLeastSignificantFirst) {
    struct Case {
        size_t length;
        Bytes prefix;
    };
    // Each byte carries seven bits of the length, and its top bit says that another follows. For
    // 300, the low seven bits are 0x2C, stored as 0xAC, and the remaining 300 >> 7 is 2. One byte
    // reaches 127 and two reach 16383, so the cases sit on both sides of each step.
    const Case cases[] = {
        {0, Hex({0x00})},
        {3, Hex({0x03})},
        {127, Hex({0x7F})},
        {128, Hex({0x80, 0x01})},
        {300, Hex({0xAC, 0x02})},
        {16383, Hex({0xFF, 0x7F})},
        {16384, Hex({0x80, 0x80, 0x01})},
    };
    for (const auto& c : cases) {
        DataSource d;
        d.CountString = 1, d.StringIds = {9}, d.Strings = {std::string(c.length, 'x')};
        const Bytes bytes = EncodeDataSource(d);
        // The prefix starts at byte 14: six empty sections of two bytes each, then the two-byte
        // count of the String section.
        const Bytes prefix(bytes.begin() + 14, bytes.begin() + 14 + static_cast<long>(c.prefix.size()));
        EXPECT_EQ(prefix, c.prefix) << "length " << c.length;
        EXPECT_EQ(Decode(bytes), d) << "length " << c.length;
    }
}

TEST(SavableFormat, NoBytesAreSevenEmptySectionsWithoutComplaint) {
    ReadReport report;
    // Having no bytes at all is a valid empty store, whereas a single byte, tested below, is a
    // count cut in half.
    EXPECT_EQ(Decode({}, &report), DataSource{});
    EXPECT_TRUE(report.Clean());
}

// A count larger than the bytes behind it: the entries whose value and id
// are both there are kept, nothing is invented for the rest, and the
// sections after the cut read as empty.
TEST(SavableFormat, CountsBeyondTheBytesKeepTheWholeEntriesOnlyAndSaySo) {
    struct Case {
        const char* what;
        Bytes bytes;
        std::vector<int32_t> ints;
        std::vector<uint16_t> ids;
        const char* said;
    };
    const Case cases[] = {
        // Count 3, then only the first value (42): no id is there at all.
        {"cut among the values", Hex({0x03, 0x00, 0x2A, 0x00, 0x00, 0x00}), {}, {}, "ends at byte 6"},
        // Count 3, three values, one id and half of the next.
        {"cut among the ids",
         Hex({0x03, 0x00, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 0x07, 0x00, 0x08}),
         {1},
         {7},
         "announces 3 entries"},
        // Count 65 535 and nothing behind it: a section full for good.
        {"a count of 65535 with no entries", Hex({0xFF, 0xFF}), {}, {}, "announces 65535"},
        {"cut inside the count", Hex({0x00}), {}, {}, "count should be"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReadReport report;
        const DataSource d = Decode(c.bytes, &report);
        EXPECT_TRUE(report.RanShort);
        EXPECT_FALSE(report.Clean());
        EXPECT_NE(report.Detail.find(c.said), std::string::npos) << report.Detail;
        EXPECT_EQ(d.Ints, c.ints);
        EXPECT_EQ(d.IntIds, c.ids);
        // The count is brought down to the entries kept. Left at the announced 3 or 65535, it
        // would disagree with the arrays, and encoding would throw.
        EXPECT_EQ(d.CountInts, c.ints.size());
        // With the Int section blanked out, one comparison covers the other six sections.
        DataSource rest = d;
        rest.CountInts = 0, rest.Ints.clear(), rest.IntIds.clear();
        EXPECT_EQ(rest, DataSource{});
        // What was kept writes and reads back cleanly.
        ReadReport again;
        EXPECT_EQ(Decode(EncodeDataSource(d), &again), d);
        EXPECT_TRUE(again.Clean()) << again.Detail;
    }
}

TEST(SavableFormat, TrailingBytesThatAreNotAllZeroAreDamage) {
    const Bytes whole = EncodeDataSource(ExampleStore());
    struct Case {
        Bytes tail;
        bool clean;
    };
    const Case cases[] = {
        {{}, true},
        {Bytes(17, 0), true},
        {Hex({0x00, 0x00, 0x01}), false},
        {Hex({0xFF}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.tail));
        Bytes bytes = whole;
        bytes.insert(bytes.end(), c.tail.begin(), c.tail.end());
        ReadReport report;
        EXPECT_EQ(Decode(bytes, &report), ExampleStore()) << "the sections are whole either way";
        EXPECT_EQ(report.Clean(), c.clean) << report.Detail;
        EXPECT_EQ(report.TrailingBytes, !c.clean);
        if (!c.clean) {
            // The position given is where the sections end, not where the first non-zero byte
            // lies: for the tail 00 00 01 it is byte 26, although the 01 is at byte 28.
            EXPECT_NE(report.Detail.find("at byte " + std::to_string(whole.size())), std::string::npos)
                << report.Detail;
        }
    }
}

// The Int section (id 5 = 42), five empty sections, then a String section
// whose second text has the given bytes where its length prefix should be.
Bytes WithSecondText(const Bytes& tail) {
    // These eight bytes, ten zeros, a count of 2 and the first text "abc" come to 24 bytes, so the
    // tail always starts at byte 24. The tests look for that position in the report.
    Bytes bytes = Hex({0x01, 0x00, 0x2A, 0x00, 0x00, 0x00, 0x05, 0x00});
    for (int i = 0; i < 10; ++i)
        bytes.push_back(0);
    for (int b : {0x02, 0x00, 0x03, 0x61, 0x62, 0x63})
        bytes.push_back(static_cast<uint8_t>(b));
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
}

TEST(SavableFormat, UntrustworthyLengthPrefixEndsTheStringSectionCleanly) {
    struct Case {
        const char* what;
        Bytes tail;
    };
    // In order: five bytes are promised and three remain; the top bit announces a byte that is not
    // there; five groups in a row all ask for another; the groups add up to 2^32 - 1; and 2^31 - 1
    // is within the limit but has nothing behind it.
    const Case cases[] = {
        {"runs past the end", Hex({0x05, 0x61, 0x01, 0x00})},
        {"cut off inside the prefix", Hex({0x80})},
        {"more than five groups", Hex({0x80, 0x80, 0x80, 0x80, 0x80, 0x01, 0x00, 0x00})},
        {"above 2^31 - 1", Hex({0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 0x00})},
        {"a huge length at the very end", Hex({0xFF, 0xFF, 0xFF, 0xFF, 0x07})},
    };
    for (const auto& c : cases) {
        ReadReport report;
        const DataSource d = Decode(WithSecondText(c.tail), &report);
        EXPECT_TRUE(report.Damaged) << c.what;
        EXPECT_NE(report.Detail.find("byte 24"), std::string::npos) << c.what << ": " << report.Detail;
        EXPECT_EQ(d.Ints, (std::vector<int32_t>{42})) << c.what;
        EXPECT_EQ(d.IntIds, (std::vector<uint16_t>{5})) << c.what;
        // Even "abc", which was read whole, is dropped. Ids follow all the texts, so none could be
        // reached and no entry is complete.
        EXPECT_EQ(d.CountString, 0) << c.what;
        EXPECT_TRUE(d.Strings.empty() && d.StringIds.empty()) << c.what;
        // Whatever was read can be written again.
        EXPECT_NO_THROW(EncodeDataSource(d)) << c.what;
    }
}

TEST(SavableFormat, ReadersGiveTheirFallbackWithoutMovingWhenTooFewBytesRemain) {
    const Bytes bytes =
        Hex({0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07});  // seven: short of every 8-byte value
    // The reader passed in serves only to give its type. Each check builds a new one on its own
    // cursor, so no check depends on how far an earlier one moved.
    const auto check = [&](auto reader, size_t offset, bool able, auto expected, const char* name) {
        ByteCursor cursor(bytes);
        cursor.Skip(offset);
        decltype(reader) r(cursor);
        EXPECT_EQ(r.IsAbleToRead(), able) << name;
        EXPECT_EQ(r.Read(), expected) << name;
        // The step is taken from the size of the expected value, so that argument must have
        // exactly the reader's type, as in uint16_t{0x0706}.
        EXPECT_EQ(cursor.Position(), able ? offset + sizeof(expected) : offset) << name;
    };
    ByteCursor none(bytes);
    // The low byte comes first: bytes 06 07 at offset 5 read as 0x0706.
    check(UShortReader(none), 5, true, uint16_t{0x0706}, "UShortReader at the last two bytes");
    check(UShortReader(none), 6, false, uint16_t{0}, "UShortReader at the last byte");
    check(IntReader(none), 3, true, int32_t{0x07060504}, "IntReader at the last four bytes");
    check(IntReader(none), 4, false, int32_t{0}, "IntReader");
    check(UIntReader(none), 4, false, uint32_t{0}, "UIntReader");
    check(FloatReader(none), 4, false, 0.0f, "FloatReader");
    check(LongReader(none), 0, false, int64_t{0}, "LongReader");
    check(ULongReader(none), 0, false, uint64_t{0}, "ULongReader");
    check(DoubleReader(none), 0, false, 0.0, "DoubleReader");

    ByteCursor end(bytes);
    end.Skip(bytes.size());
    StringReader text(end);
    EXPECT_FALSE(text.IsAbleToRead());
    EXPECT_EQ(text.Read(), "");
    // Standing at the end with nothing to read is not damage, unlike a length prefix that breaks
    // off.
    EXPECT_FALSE(text.IsDamaged());
}

TEST(SavableFormat, WritingRefusesASectionWhoseArraysDisagreeWithItsCount) {
    DataSource d;
    // Two ids but one value for a count of 2. The ids agree with the count, so it is the values
    // that must be caught.
    d.CountLong = 2, d.LongIds = {1, 2}, d.Longs = {10};
    try {
        EncodeDataSource(d);
        FAIL() << "no error";
    } catch (const std::logic_error& e) {
        // The message is checked as well as the type, because it has to name the section at fault.
        EXPECT_NE(std::string(e.what()).find("Long section"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace storage
