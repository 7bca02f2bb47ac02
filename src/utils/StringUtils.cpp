#include "utils/StringUtils.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

#include "utils/CultureFormat.h"

namespace utils {

// In every row above "B" the threshold is a tenth of the divisor, so amounts
// between the two show below one ($0.5T for 5e11).
const std::array<StringUtils::KmbRow, 10> StringUtils::KmbRows = {{
    {1e35f, 12, "W"},
    {1e32f, 11, "E"},
    {1e29f, 10, "Y"},
    {1e26f, 9, "Z"},
    {1e23f, 8, "L"},
    {1e20f, 7, "A"},
    {1e17f, 6, "P"},
    {1e14f, 5, "Q"},
    {1e11f, 4, "T"},
    {1e9f, 3, "B"},
}};

namespace {

// Single-precision amounts carry seven significant digits into the label.
constexpr int kFloatDigits = 7;

// Currency text without decimals, its last `cut` characters replaced by
// `suffix`. The cut counts from the end whatever the sign looks like.
std::string CutCurrency(double value, size_t cut, const char* suffix) {
    std::string text = CultureFormat::CurrencyNoDecimals(value);
    text.resize(text.size() > cut ? text.size() - cut : 0);
    return text + suffix;
}

struct Span {
    int64_t milliseconds;
    int Hours() const { return static_cast<int>(milliseconds / 3'600'000 % 24); }
    int Minutes() const { return static_cast<int>(milliseconds / 60'000 % 60); }
    int Seconds() const { return static_cast<int>(milliseconds / 1'000 % 60); }
    double TotalMinutes() const { return static_cast<double>(milliseconds) / 60'000.0; }
};

// The largest duration kept, in milliseconds: what 100 ns ticks in 64 bits
// can hold.
constexpr double kMaxMilliseconds = 922'337'203'685'477.0;

Span ToSpan(float seconds, const char* function) {
    const double ms = static_cast<double>(seconds) * 1000.0;
    if (std::isnan(ms) || std::fabs(ms) > kMaxMilliseconds)
        throw std::invalid_argument(fmt::format("{}: {} seconds is not a duration that can be shown",
                                                function, CultureFormat::Shortest(seconds)));
    return {static_cast<int64_t>(ms + (ms >= 0 ? 0.5 : -0.5))};
}

// "{0:00}": at least two digits, a minus sign in front of them.
std::string TwoDigits(int v) {
    return v < 0 ? fmt::format("-{:02}", -v) : fmt::format("{:02}", v);
}

}  // namespace

std::string StringUtils::ToKMB(float num) {
    for (const KmbRow& row : KmbRows) {
        if (num > row.threshold || num < -row.threshold)
            return CultureFormat::Scaled(static_cast<double>(num), kFloatDigits, row.thousands, row.suffix);
    }
    if (num > 999999.f || num < -999999.f)
        return CutCurrency(num, 6, "M");
    if (num > 999.f || num < -999.f)
        return CutCurrency(num, 2, "K");
    // Not a number passes no test above and lands here as well.
    if (std::isnan(num))
        return "$NaN";
    return fmt::format("${}", static_cast<int>(std::floor(num)));
}

std::string StringUtils::ToKMB(int num) {
    if (num > 999999999 || num < -999999999)
        return CultureFormat::Scaled(static_cast<int64_t>(num), 3, "B");
    if (num >= -999 && num <= 999)
        return fmt::format("${}", num);
    if (num >= -999999 && num <= 999999)
        return CutCurrency(num, 2, "K");
    return CutCurrency(num, 6, "M");
}

std::string StringUtils::ToDateFromSecondsOneLine(float num) {
    const Span s = ToSpan(num, "ToDateFromSecondsOneLine");
    return TwoDigits(s.Hours()) + ":" + TwoDigits(s.Minutes());
}

std::string StringUtils::ToDateHourMinutes_Format1(float num) {
    const Span s = ToSpan(num, "ToDateHourMinutes_Format1");
    return TwoDigits(s.Hours()) + "H:" + TwoDigits(s.Minutes()) + "m";
}

std::string StringUtils::ToDateMinutes_Format1(float num) {
    const double minutes = ToSpan(num, "ToDateMinutes_Format1").TotalMinutes();
    if (minutes > 0.0 && minutes < 1.0)
        return "1 minute";
    return CultureFormat::Shortest(minutes) + " minutes";
}

std::string StringUtils::ToDateFromSecondsOneLineWithSeconds(float num) {
    const Span s = ToSpan(num, "ToDateFromSecondsOneLineWithSeconds");
    return TwoDigits(s.Hours()) + ":" + TwoDigits(s.Minutes()) + ":" + TwoDigits(s.Seconds());
}

std::string StringUtils::ToDateFromSecondsTwoLines(float num) {
    const Span s = ToSpan(num, "ToDateFromSecondsTwoLines");
    return TwoDigits(s.Hours()) + " Hours \n " + TwoDigits(s.Minutes()) + " Minutes";
}

}  // namespace utils
