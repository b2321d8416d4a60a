#include "run/calendar.h"

namespace zyr {

// Truncating division gives the year back only when k divides it (negative years too).
static bool divisible(int32_t year, int32_t k) { return (year / k) * k == year; }

void LEAPYEAR(int32_t year, int32_t& leap) {
    leap = 0;
    if (divisible(year, 4)) leap = 1;
    if (divisible(year, 100)) leap = 0;
    if (divisible(year, 400)) leap = 1;
}

void DAYN_MONTH(int32_t leap, int32_t month, int32_t& days) {
    switch (month) {
    case 2: days = 28 + leap; break;
    case 4: case 6: case 9: case 11: days = 30; break;
    case 1: case 3: case 5: case 7: case 8: case 10: case 12: days = 31; break;
    default: break;  // not a month: days keeps its value
    }
}

// Reads year, month, date; sets iday only for a valid date.
void DATE_DAY(int32_t year, int32_t month, int32_t date, int32_t& iday) {
    static int32_t leap = 0;
    static int32_t days = 0;
    if (month > 12 || month < 1 || date < 1) return;
    LEAPYEAR(year, leap);
    DAYN_MONTH(leap, month, days);
    if (date > days) return;
    int32_t n = date;
    for (int32_t m = 1; m < month; ++m) {
        DAYN_MONTH(leap, m, days);
        n += days;
    }
    iday = n;
}

// Reads year, iday; sets month and date only for a day inside the year.
void DAY_DATE(int32_t year, int32_t& month, int32_t& date, int32_t iday) {
    static int32_t leap = 0;
    static int32_t days = 0;
    LEAPYEAR(year, leap);
    if (iday < 1 || iday > 365 + leap) return;
    int32_t r = iday;
    for (int32_t m = 1; m <= 12; ++m) {
        month = m;
        date = r;
        DAYN_MONTH(leap, m, days);
        r -= days;
        if (r <= 0) break;
    }
}

// Reads and sets the whole observation time. The month length persists between calls:
// a month outside 1..12 is compared with the length found on the previous call.
void TIME_CORRECT(int32_t& year, int32_t& month, int32_t& date, int32_t& iday, int32_t& hour, int32_t& min,
                  int32_t& sec, int32_t& msec) {
    static int32_t leap = 0;
    static int32_t days = 0;
    if (msec >= 500) sec = sec + 1;  // rounds to the second; msec itself is kept
    if (sec >= 60) {
        sec = sec - 60;
        min = min + 1;
    }
    if (min >= 60) {
        min = min - 60;
        hour = hour + 1;
    }
    if (hour > 23) {
        hour = hour - 24;
        date = date + 1;
        iday = iday + 1;
    }
    LEAPYEAR(year, leap);
    DAYN_MONTH(leap, month, days);
    if (date > days) {
        date = 1;
        month = month + 1;
    }
    if (month > 12) {
        month = month - 12;
        iday = 1;
        year = year + 1;
    }
}

}  // namespace zyr
