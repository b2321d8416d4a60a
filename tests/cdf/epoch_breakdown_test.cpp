/*
 * Checks EPOCH_breakdown, which turns milliseconds counted from the start of year 0 into calendar
 * fields. A table pins known instants, the last millisecond of year 9999, and the inputs that must
 * give all zeros. A second test walks day by day across month, year and leap-day boundaries.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "cdf/cdf.h"

namespace zyr::cdf {
namespace {

TEST(EpochBreakdown, Table) {
    struct Case {
        double epoch;
        long year, month, day, hour, minute, second, msec;
    };
    // One millisecond past the end of year 9999 already gives all zeros, as do the fill value, NaN
    // and infinity.
    const Case cases[] = {
        {0.0, 0, 1, 1, 0, 0, 0, 0},
        {31622400000.0, 1, 1, 1, 0, 0, 0, 0},                // year 0 is a leap year
        {63113904000000.0, 2000, 1, 1, 0, 0, 0, 0},
        {63245275200000.0, 2004, 2, 29, 12, 0, 0, 0},
        {63277372799999.0, 2005, 3, 6, 23, 59, 59, 999},
        {63839836813000.0, 2023, 1, 2, 0, 0, 13, 0},
        {315569519999999.0, 9999, 12, 31, 23, 59, 59, 999},
        {-1.0e31, 0, 0, 0, 0, 0, 0, 0},                       // fill value
        {315569520000000.0, 0, 0, 0, 0, 0, 0, 0},
        {std::numeric_limits<double>::quiet_NaN(), 0, 0, 0, 0, 0, 0, 0},
        {std::numeric_limits<double>::infinity(), 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Outputs start at -1, so a field left unwritten shows up as a mismatch.
        long y = -1, mo = -1, d = -1, h = -1, mi = -1, s = -1, ms = -1;
        EPOCH_breakdown(c.epoch, y, mo, d, h, mi, s, ms);
        EXPECT_EQ((std::vector<long>{y, mo, d, h, mi, s, ms}),
                  (std::vector<long>{c.year, c.month, c.day, c.hour, c.minute, c.second, c.msec}))
            << std::fixed << c.epoch;
    }
}

// Every day of 1999..2001 follows the one before it: no day skipped or repeated at month ends.
TEST(EpochBreakdown, ConsecutiveDays) {
    long py = 1998, pm = 12, pd = 31;
    const int mdays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (long k = 0; k < 3 * 366; ++k) {
        // The start is the table's year-2000 value minus 365 days of 86400000 ms.
        double e = 63082368000000.0 + double(k) * 86400000.0 + 43200000.0;  // noon, 1999-01-01 + k
        long y, m, d, h, mi, s, ms;
        EPOCH_breakdown(e, y, m, d, h, mi, s, ms);
        // The previous month's length, with the Gregorian leap rule, decides whether the next day
        // is pd+1, the 1st of the next month or 1 January.
        long len = mdays[pm - 1] + (pm == 2 && py % 4 == 0 && (py % 100 != 0 || py % 400 == 0));
        if (pd < len) EXPECT_EQ((std::vector<long>{y, m, d}), (std::vector<long>{py, pm, pd + 1}));
        else if (pm < 12) EXPECT_EQ((std::vector<long>{y, m, d}), (std::vector<long>{py, pm + 1, 1}));
        else EXPECT_EQ((std::vector<long>{y, m, d}), (std::vector<long>{py + 1, 1, 1}));
        EXPECT_EQ(h, 12);
        py = y; pm = m; pd = d;
    }
}

}  // namespace
}  // namespace zyr::cdf
