#pragma once
// Short money labels ($1,2K, $3.4T) and duration labels (clock and words),
// all in the en-US culture of CultureFormat.
//
// Durations: `num` seconds become whole milliseconds (halves away from
// zero); the hours shown are the hours within a day (0 to 23), minutes and
// seconds 0 to 59; whole days are dropped from the clock labels. A negative
// duration shows negative components ("-01:-30"). A duration that is not a
// number or lies beyond about 29 000 years cannot be shown: the call throws
// std::invalid_argument naming the function and the value.
#include <array>
#include <string>

namespace utils {

class StringUtils {
  public:
    // Rows of the large-amount labels: a value whose magnitude lies strictly
    // above `threshold` is shown divided by 10^(3 * thousands) with the
    // suffix. Thresholds are single-precision values, as the amounts are.
    struct KmbRow {
        float threshold;
        int thousands;
        const char* suffix;
    };
    static const std::array<KmbRow, 10> KmbRows;

    static std::string ToKMB(float num);
    static std::string ToKMB(int num);

    // "hh:mm".
    static std::string ToDateFromSecondsOneLine(float num);
    // "hhH:mmm".
    static std::string ToDateHourMinutes_Format1(float num);
    // "1 minute" strictly between 0 and 1 minute, otherwise the total
    // minutes in the shortest decimal form: "0 minutes", "1.5 minutes".
    static std::string ToDateMinutes_Format1(float num);
    // "hh:mm:ss".
    static std::string ToDateFromSecondsOneLineWithSeconds(float num);
    // "hh Hours \n mm Minutes".
    static std::string ToDateFromSecondsTwoLines(float num);
};

}  // namespace utils
