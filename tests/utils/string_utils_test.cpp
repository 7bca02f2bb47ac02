#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <string>

#include "utils/StringUtils.h"

namespace {

using utils::StringUtils;

TEST(StringUtilsTest, FloatAmountsPickTheirRowByStrictThresholdsOnTheMagnitude) {
    struct Case {
        float num;
        const char* expected;
    };
    const Case cases[] = {
        {12.7f, "$12"},
        {-5.5f, "$-6"},  // rounded down, not towards zero
        {999.f, "$999"},
        {999.5f, "$1,0K"},  // the currency text rounds it up to $1,000 first
        {1234.f, "$1,2K"},
        {-1234.f, "-$1,2K"},  // cut from the end of the negative text as well
        {1500000.f, "$1,5M"},
        {-1500000.f, "-$1,5M"},
        // The threshold itself is not above the threshold: still the M row.
        {1e9f, "$1,000,0M"},
        {1.25e9f, "$1.3B"},  // halves away from zero
        {-2e9f, "-$2.0B"},
        // 1e11 as a single-precision value is 99 999 997 952: not above the
        // T threshold, so it shows in billions.
        {1e11f, "$100.0B"},
        {5e11f, "$0.5T"},
        {1.5e15f, "$1.5Q"},
        {std::numeric_limits<float>::max(), "$340.3W"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StringUtils::ToKMB(c.num), c.expected) << "ToKMB(" << c.num << "f)";
}

TEST(StringUtilsTest, IntegerAmountsUseTheirOwnRanges) {
    struct Case {
        int num;
        const char* expected;
    };
    const Case cases[] = {
        {0, "$0"},
        {999, "$999"},
        {-999, "$-999"},
        {1000, "$1,0K"},
        {999999, "$999,9K"},
        {-999999, "-$999,9K"},
        {1000000, "$1,0M"},
        {999999999, "$999,9M"},
        {1000000000, "$1.0B"},
        {1950000000, "$2.0B"},
        {std::numeric_limits<int>::min(), "-$2.1B"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StringUtils::ToKMB(c.num), c.expected) << "ToKMB(" << c.num << ")";
}

TEST(StringUtilsTest, DurationLabelsDropWholeDaysAndPadEachComponent) {
    struct Case {
        std::string (*format)(float);
        float seconds;
        const char* expected;
    };
    const Case cases[] = {
        {StringUtils::ToDateFromSecondsOneLine, 90000.f, "01:00"},  // 25 hours
        {StringUtils::ToDateFromSecondsOneLine, 3725.f, "01:02"},
        {StringUtils::ToDateFromSecondsOneLine, 0.f, "00:00"},
        {StringUtils::ToDateFromSecondsOneLine, 59.9996f, "00:01"},  // whole milliseconds, rounded
        {StringUtils::ToDateFromSecondsOneLine, -90.f, "00:-01"},
        {StringUtils::ToDateHourMinutes_Format1, 3725.f, "01H:02m"},
        {StringUtils::ToDateFromSecondsOneLineWithSeconds, 3725.f, "01:02:05"},
        {StringUtils::ToDateFromSecondsOneLineWithSeconds, 86399.f, "23:59:59"},
        {StringUtils::ToDateFromSecondsTwoLines, 3725.f, "01 Hours \n 02 Minutes"},
        {StringUtils::ToDateMinutes_Format1, 0.f, "0 minutes"},
        {StringUtils::ToDateMinutes_Format1, 30.f, "1 minute"},
        {StringUtils::ToDateMinutes_Format1, 60.f,
         "1 minutes"},  // only strictly below one minute is singular
        {StringUtils::ToDateMinutes_Format1, 90.f, "1.5 minutes"},
        {StringUtils::ToDateMinutes_Format1, 100.f, "1.6666666666666667 minutes"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.format(c.seconds), c.expected) << c.seconds << " s";
}

TEST(StringUtilsTest, ADurationThatCannotBeShownIsRefusedByName) {
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), 1e30f, -1e30f}) {
        try {
            StringUtils::ToDateFromSecondsOneLine(bad);
            ADD_FAILURE() << bad << " was accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find("ToDateFromSecondsOneLine"), std::string::npos) << e.what();
        }
    }
}

}  // namespace
