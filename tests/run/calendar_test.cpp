/*
 * Checks the calendar routines: the leap-year test, month lengths, conversion between a date and
 * its day of the year, and TIME_CORRECT, which carries overflowing time units upward. Outputs are
 * preset to a marker (-1 or 77), so a case where a routine leaves an output untouched can be told
 * from one where it writes. TIME_CORRECT keeps a month length between calls, so call order within
 * a test matters.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>

#include "run/calendar.h"

namespace zyr {
namespace {

// Century years are leap only when divisible by 400 (2000 and 2400, not 1900 or 2100), and -4
// follows the same rule.
TEST(Calendar, LeapYear) {
    const std::array<std::array<int, 2>, 7> cases = {{
        {2000, 1}, {2004, 1}, {2400, 1}, {1900, 0}, {2001, 0}, {2100, 0}, {-4, 1},
    }};
    for (const auto& c : cases) {
        int32_t leap = -1;
        LEAPYEAR(c[0], leap);
        EXPECT_EQ(leap, c[1]) << c[0];
    }
}

TEST(Calendar, MonthLengthLeavesDaysForAMonthOutside1To12) {
    const int expected[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int m = 1; m <= 12; ++m) {
        int32_t days = -1;
        DAYN_MONTH(0, m, days);
        EXPECT_EQ(days, expected[m - 1]) << m;
    }
    int32_t days = -1;
    DAYN_MONTH(1, 2, days);
    EXPECT_EQ(days, 29);
    // Months 0, 13 and -1 leave the output at 77.
    for (int m : {0, 13, -1}) {
        days = 77;
        DAYN_MONTH(0, m, days);
        EXPECT_EQ(days, 77) << m;
    }
}

TEST(Calendar, DayOfYearFromDate) {
    struct Case { int year, month, date, iday; };  // iday -1: left as it was
    // Day 61 for 2004-03-01 is 31 + 29 + 1, and 2001 gives 60. An invalid date leaves iday at -1:
    // February 29 in a common year, April 31, date 0, or month 0 or 13.
    const Case cases[] = {
        {2004, 3, 1, 61}, {2001, 3, 1, 60}, {2004, 12, 31, 366}, {2001, 12, 31, 365}, {2001, 1, 1, 1},
        {2004, 2, 29, 60}, {2001, 2, 29, -1}, {2001, 4, 31, -1}, {2004, 5, 0, -1}, {2004, 13, 1, -1},
        {2004, 0, 1, -1},
    };
    for (const auto& c : cases) {
        int32_t iday = -1;
        DATE_DAY(c.year, c.month, c.date, iday);
        EXPECT_EQ(iday, c.iday) << c.year << "-" << c.month << "-" << c.date;
    }
}

TEST(Calendar, DateFromDayOfYear) {
    struct Case { int year, iday, month, date; };  // month, date -1: left as they were
    // Day 60 is February 29 in 2004 but March 1 in 2001. Day 366 in a common year, and days 0 and
    // 367, leave month and date at -1.
    const Case cases[] = {
        {2004, 60, 2, 29}, {2001, 60, 3, 1}, {2004, 366, 12, 31}, {2001, 365, 12, 31}, {2001, 1, 1, 1},
        {2001, 366, -1, -1}, {2004, 0, -1, -1}, {2004, 367, -1, -1},
    };
    for (const auto& c : cases) {
        int32_t month = -1, date = -1;
        DAY_DATE(c.year, month, date, c.iday);
        EXPECT_EQ(month, c.month) << c.year << " day " << c.iday;
        EXPECT_EQ(date, c.date) << c.year << " day " << c.iday;
    }
}

using Time = std::array<int32_t, 8>;  // year, month, date, iday, hour, min, sec, msec

Time time_correct(Time t) {
    TIME_CORRECT(t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7]);
    return t;
}

TEST(Calendar, TimeCorrectCarriesEachUnitOnce) {
    struct Case { const char* what; Time in, out; };
    // Each unit carries at most once: 125 s becomes 1 min 65 s, and 50 h becomes one more day plus
    // 26 h. A date past its month's end moves the month on but keeps day of year 122. 499 ms is
    // not rounded into a second.
    const Case cases[] = {
        {"year end", {2004, 12, 31, 366, 23, 59, 59, 500}, {2005, 1, 1, 1, 0, 0, 0, 500}},
        {"end of February, common year", {2001, 2, 28, 59, 23, 59, 59, 600}, {2001, 3, 1, 60, 0, 0, 0, 600}},
        {"end of February, leap year", {2004, 2, 28, 59, 23, 59, 59, 999}, {2004, 2, 29, 60, 0, 0, 0, 999}},
        {"day beyond the month: day of year kept", {2004, 4, 31, 122, 10, 0, 0, 0}, {2004, 5, 1, 122, 10, 0, 0, 0}},
        {"499 ms is not rounded up", {2004, 6, 1, 153, 12, 0, 59, 499}, {2004, 6, 1, 153, 12, 0, 59, 499}},
        {"no loop: 125 s", {2004, 6, 1, 153, 12, 0, 125, 0}, {2004, 6, 1, 153, 12, 1, 65, 0}},
        {"no loop: 130 min", {2004, 6, 1, 153, 12, 130, 0, 0}, {2004, 6, 1, 153, 13, 70, 0, 0}},
        {"no loop: 50 h", {2004, 6, 1, 153, 50, 0, 0, 0}, {2004, 6, 2, 154, 26, 0, 0, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(time_correct(c.in), c.out) << c.what;
}

TEST(Calendar, TimeCorrectKeepsTheMonthLengthOfItsPreviousCall) {
    // A month outside 1..12 leaves the month length of the previous call (28 here) in use.
    time_correct({2001, 2, 10, 41, 0, 0, 0, 0});
    // With 28 still stored from the February call, date 28 is not past the month end and stays.
    // Date 29 exceeds it and carries into February 1.
    EXPECT_EQ(time_correct({2005, 13, 28, 40, 0, 0, 0, 0}), (Time{2006, 1, 28, 1, 0, 0, 0, 0}));
    time_correct({2001, 2, 10, 41, 0, 0, 0, 0});
    EXPECT_EQ(time_correct({2005, 13, 29, 40, 0, 0, 0, 0}), (Time{2006, 2, 1, 1, 0, 0, 0, 0}));
}

TEST(CalendarDeathTest, TimeCorrectFirstCallHasMonthLengthZero) {
    // A fresh process: the first call compares with a month length of 0.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The threadsafe style runs this test in a fresh child process, so no earlier call has set a
    // month length. Date 5 exceeds 0 and carries. The child prints its result to stderr and exits
    // 0, so EXPECT_EXIT can match the text.
    EXPECT_EXIT(
        {
            Time t = time_correct({2005, 13, 5, 40, 0, 0, 0, 0});
            std::fprintf(stderr, "%d %d %d %d\n", t[0], t[1], t[2], t[3]);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "2006 2 1 1");
}

}  // namespace
}  // namespace zyr
