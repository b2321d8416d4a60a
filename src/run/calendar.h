// Calendar routines: leap years, month lengths, day of year and time normalisation.
#pragma once
#include <cstdint>

namespace zyr {

bool LEAPYEAR(int32_t year);
int32_t DAYN_MONTH(int32_t year, int32_t month);
void DATE_DAY(int32_t year, int32_t month, int32_t date, int32_t& iday);
void DAY_DATE(int32_t year, int32_t iday, int32_t& month, int32_t& date);
void TIME_CORRECT(int32_t& year, int32_t& month, int32_t& date, int32_t& iday, int32_t& hour, int32_t& min, int32_t& sec, int32_t& msec);

}  // namespace zyr
