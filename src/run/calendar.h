// Calendar routines: leap years, month lengths, day of year and time normalisation.
// Every argument is a 32-bit integer; months 1..12, days of the month and of the year from 1.
#pragma once
#include <cstdint>

namespace zyr {

// Given year; returns leap = 1 for a Gregorian leap year, else 0.
void LEAPYEAR(int32_t year, int32_t& leap);
// Given leap (0/1) and month; returns the month's length in days. A month outside 1..12
// leaves days as it was.
void DAYN_MONTH(int32_t leap, int32_t month, int32_t& days);
// Given year, month and day of month; returns the day of year. An invalid date (month
// outside 1..12, day outside the month) leaves iday as it was.
void DATE_DAY(int32_t year, int32_t month, int32_t date, int32_t& iday);
// Given year and day of year; returns month and day of month. A day of year outside the
// year leaves month and date as they were.
void DAY_DATE(int32_t year, int32_t& month, int32_t& date, int32_t iday);
// Carries a run-over millisecond, second, minute, hour, day and month once each into the
// next unit, in place. Not a full normalisation: each step is applied a single time.
void TIME_CORRECT(int32_t& year, int32_t& month, int32_t& date, int32_t& iday, int32_t& hour, int32_t& min,
                  int32_t& sec, int32_t& msec);

}  // namespace zyr
