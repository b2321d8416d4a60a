// The T01 driving parameters G1 and G2 from the hour of IMF and solar wind before the shifted time.
#pragma once
#include <cstdint>

#include "common/arrays.h"
#include "common/blocks_geospace.h"

namespace zyr {

// Five-minute bins, walked back from the shifted time; cleared at every G1G2 call.
struct G1G2Bins {
    Vec<int32_t, 12> NIMF;  // IMF records
    Vec<float, 12> SUMH;    // sum of b^2/(1+b), b = B_perp/40 nT
    Vec<float, 12> SUMS3;   // sum of sin^3(clock angle/2)
    Vec<float, 12> SUMBS;   // sum of the southward Bz, nT
    Vec<int32_t, 12> NSW;   // solar-wind records
    Vec<float, 12> SUMV;    // sum of the speeds, km/s
};

// G1 (mean over the bins of V*h*sin^3) and G2 (0.000208333 times the sum of V*Bs) from the series,
// starting at the IMF record IIMF0 and the solar-wind record ISW0. status: -29/-30 less than an hour
// of data (still computed), -44/-46 the same for another day (not computed); a data gap of more
// than 5 minutes is reported through the warning hook and, answered yes, leaves the status 0.
void G1G2(int32_t doy, int32_t SHIFT_DOY, const ImfSeries& imf, const SwSeries& sw, int32_t IIMF0,
          int32_t ISW0, float& g1, float& g2, int32_t& status);

// Adds the IMF records from i0 back into bins k, k+1, ... (k handed back); -50 at a gap.
void IMF_G1G2(const ImfSeries& imf, int32_t i0, int32_t& k, G1G2Bins& bins, int32_t& status);
// Adds the solar-wind speeds from i0 back into bins k, k+1, ...; -51 at a gap.
void SWE_G1G2(const SwSeries& sw, int32_t i0, int32_t& k, G1G2Bins& bins, int32_t& status);

}  // namespace zyr
