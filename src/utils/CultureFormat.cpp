/*
 * Builds number text from fmt output and strings of decimal digits. Both Scaled overloads turn
 * their value into digits plus a power of ten and share OneDecimal, which rounds on the
 * characters, so that step adds no binary rounding error. Methods that take floating-point values
 * send NaN and the infinities to SpecialText first, because the later steps expect digits.
 */
#include "utils/CultureFormat.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdlib>

namespace utils {

namespace {

// Expects a non-finite value. NaN is tested first because it compares false with 0 and would come
// out as "Infinity".
std::string SpecialText(double value) {
    if (std::isnan(value))
        return "NaN";
    return value < 0 ? "-Infinity" : "Infinity";
}

std::string WithCapitalExponent(std::string text) {
    for (char& c : text) {
        if (c == 'e')
            c = 'E';
    }
    return text;
}

// "1234567" -> "1,234,567".
std::string Grouped(const std::string& digits) {
    std::string out;
    const size_t n = digits.size();
    for (size_t i = 0; i < n; ++i) {
        // A comma goes in where a multiple of three digits remains: with 7 digits, before i = 1
        // and i = 4.
        if (i > 0 && (n - i) % 3 == 0)
            out.push_back(',');
        out.push_back(digits[i]);
    }
    return out;
}

// Adds one to a string of decimal digits ("199" -> "200", "99" -> "100").
void Increment(std::string& digits) {
    for (size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return;
        }
        digits[i] = '0';
    }
    // Reached only when no digit could take the carry, as with "99".
    digits.insert(digits.begin(), '1');
}

// `digits` d0 d1 d2 ... stand for d0.d1d2... x 10^exponent (non-negative).
// Returns the value divided by 10^(3 * thousands) with one decimal.
std::string OneDecimal(const std::string& digits, int exponent, int thousands) {
    // Example: 1.25e9 in billions has digits "1250000", exponent 9 and thousands 3, so shift is 9
    // - 9 - 7 + 2 = -5. Five digits are cut, "12" is left, the first cut digit 5 rounds it to
    // "13", and the result is "1.3".
    const int len = static_cast<int>(digits.size());
    // Place of the last digit after the scaling, counted in tenths.
    const int shift = exponent - 3 * thousands - len + 2;
    std::string tenths;
    if (shift >= 0) {
        tenths = digits + std::string(static_cast<size_t>(shift), '0');
    } else {
        const int cut = -shift;
        // When cut equals len no digit is kept, but the first one still rounds: 50 in thousands is
        // 0.05 and shows as "0.1". A larger cut means a value below 0.01, which shows as "0.0".
        if (cut <= len) {
            tenths = digits.substr(0, static_cast<size_t>(len - cut));
            if (digits[static_cast<size_t>(len - cut)] >= '5') {
                if (tenths.empty())
                    tenths = "0";
                Increment(tenths);
            }
        }
    }
    if (tenths.empty())
        tenths = "0";
    // The last character is the tenths digit. A single-digit string leaves `whole` empty, which
    // the search below turns into "0".
    std::string whole = tenths.substr(0, tenths.size() - 1);
    const size_t firstNonZero = whole.find_first_not_of('0');
    whole = firstNonZero == std::string::npos ? "0" : whole.substr(firstNonZero);
    return whole + "." + tenths.back();
}

}  // namespace

std::string CultureFormat::Shortest(double value) {
    if (!std::isfinite(value))
        return SpecialText(value);
    return WithCapitalExponent(fmt::format("{}", value));
}

std::string CultureFormat::Shortest(float value) {
    if (!std::isfinite(value))
        return SpecialText(value);
    return WithCapitalExponent(fmt::format("{}", value));
}

std::string CultureFormat::CurrencyNoDecimals(double value) {
    if (!std::isfinite(value))
        return SpecialText(value);
    const double rounded = std::round(value);  // halves away from zero
    // The sign is read from the rounded value, so -0.4 gives "$0" and not "-$0".
    const std::string digits = fmt::format("{:.0f}", std::fabs(rounded));
    return (rounded < 0 ? "-$" : "$") + Grouped(digits);
}

std::string CultureFormat::Scaled(double value, int significantDigits, int thousands, const char* suffix) {
    if (!std::isfinite(value))
        return SpecialText(value);
    // d.dddddde+XX: the value cut to its significant digits, correctly rounded.
    const std::string sci = fmt::format("{:.{}e}", std::fabs(value), significantDigits - 1);
    const size_t e = sci.find('e');
    std::string digits = sci.substr(0, e);
    // With one significant digit there is no point; erasing at the end of the string then removes
    // nothing.
    digits.erase(1, 1);  // the decimal point
    const int exponent = std::atoi(sci.c_str() + e + 1);
    const std::string shown = OneDecimal(digits, exponent, thousands);
    return (value < 0 ? "-$" : "$") + shown + suffix;
}

std::string CultureFormat::Scaled(int64_t value, int thousands, const char* suffix) {
    // The magnitude as unsigned, so the most negative value has one too.
    const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    const std::string digits = fmt::format("{}", magnitude);
    // The first digit's power of ten is the digit count minus one: 1250 has exponent 3, and in
    // thousands shows as "1.3".
    const std::string shown = OneDecimal(digits, static_cast<int>(digits.size()) - 1, thousands);
    return (value < 0 ? "-$" : "$") + shown + suffix;
}

}  // namespace utils
