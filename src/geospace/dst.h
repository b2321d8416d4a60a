// Hourly Dst from the month file.
#pragma once
#include <cstdint>

#include "common/ftext.h"

namespace zyr {

// Reads the Dst month file for year/month and returns the Dst (nT) of the hour beginning at `hour`
// UT of day `day`. status is written only on failure: -11 open, -12 read error, -13 file of another
// month or year, -14 no valid value (dst then holds the missing value, above 900).
void HOURLYDST(int32_t year, int32_t month, int32_t day, int32_t hour, float& dst,
               const PathText& file, int32_t& status);

}  // namespace zyr
