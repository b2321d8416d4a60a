// EPOCH values (milliseconds since 0000-01-01 00:00:00.000, proleptic Gregorian) broken into
// calendar fields.
#include <cmath>
#include <cstdint>

#include "cdf/cdf.h"

namespace zyr::cdf {

// Given: epoch (ms). Returned: year, month, day, hour, minute, second, msec; all 0 for a
// negative or non-finite epoch or one past 9999-12-31 23:59:59.999.
void EPOCH_breakdown(double epoch, long& year, long& month, long& day, long& hour, long& minute,
                     long& second, long& msec) {
    year = month = day = hour = minute = second = msec = 0;
    constexpr double kEnd = 315569520000000.0;  // 10000-01-01 00:00:00.000
    if (!(epoch >= 0.0) || !(epoch < kEnd)) return;
    const int64_t ms = int64_t(std::floor(epoch));
    const int64_t days = ms / 86400000;
    int64_t rest = ms % 86400000;
    hour = long(rest / 3600000);
    rest %= 3600000;
    minute = long(rest / 60000);
    rest %= 60000;
    second = long(rest / 1000);
    msec = long(rest % 1000);

    // Days counted from 0000-03-01, so that the leap day ends each 4-year cycle.
    int64_t z = days - 60;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;                                     // 0..146096
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;  // 0..399
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);              // from March 1
    const int64_t mp = (5 * doy + 2) / 153;
    day = long(doy - (153 * mp + 2) / 5 + 1);
    month = long(mp < 10 ? mp + 3 : mp - 9);
    year = long(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

}  // namespace zyr::cdf
