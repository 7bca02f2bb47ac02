#pragma once
// Number text in the one culture the utility library formats with, en-US:
// currency symbol "$" in front, "," between groups of three digits, "." as
// the decimal point, negative amounts as "-$1,234". A value exactly half way
// between two shown digits rounds away from zero (1.25 shows as 1.3).
#include <cstdint>
#include <string>

namespace utils {

class CultureFormat {
  public:
    // The shortest text that reads back as the same value ("0.1", "1.5",
    // "1E+20", "NaN", "Infinity").
    static std::string Shortest(double value);
    static std::string Shortest(float value);

    // Currency without decimals: "$1,235" for 1234.5, "-$12" for -12.
    static std::string CurrencyNoDecimals(double value);

    // "$" then the value divided by 10^(3 * thousands), one decimal, then
    // `suffix`: Scaled(1.25e9, 3, "B") is "$1.3B". The value is first cut to
    // `significantDigits` significant digits (7 for single precision), then
    // rounded at the shown decimal; a negative value is led by "-".
    static std::string Scaled(double value, int significantDigits, int thousands, const char* suffix);
    // The same for a whole number, every digit significant.
    static std::string Scaled(int64_t value, int thousands, const char* suffix);
};

}  // namespace utils
