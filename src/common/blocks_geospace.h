// Shared blocks owned by the geospace step: the ACE magnetic-field and solar-wind series of the
// observation (and, early in the day, of the previous day). Kept between calls and between input
// files; only the counts are reset, by the time shift at every call.
#pragma once
#include <cstdint>

#include "common/arrays.h"

namespace zyr {

// Slots of each series: a daily file and its previous day must fit together.
constexpr int kSeriesSlots = 12000;

struct ImfSeries {
    Vec<float, kSeriesSlots> IMF_T;      // record time, s of the observation day (< 0: previous day)
    Vec<float, kSeriesSlots> IMF_BY;     // GSM, nT
    Vec<float, kSeriesSlots> IMF_BZ;     // GSM, nT
    Vec<int32_t, kSeriesSlots> IMF_DOY;  // day of year of the record
    int32_t N_IMF;                       // records held
};

struct SwSeries {
    Vec<float, kSeriesSlots> SW_T;       // record time, s of the observation day
    Vec<float, kSeriesSlots> SW_XSC;     // spacecraft GSM X, km
    Vec<float, kSeriesSlots> SW_VX;      // solar-wind velocity, GSM, km/s
    Vec<float, kSeriesSlots> SW_VY;
    Vec<float, kSeriesSlots> SW_VZ;
    Vec<float, kSeriesSlots> SW_PDYN;    // dynamic pressure, nPa
    Vec<int32_t, kSeriesSlots> SW_DOY;
    int32_t N_SW;
};

inline ImfSeries IMF_SERIES;
inline SwSeries SW_SERIES;

}  // namespace zyr
