// Solar-wind time shift from the ACE spacecraft to 10.5 Earth radii and the IMF parameters there.
#pragma once
#include <cstdint>

#include "common/ftext.h"

namespace zyr {

// GSM X (km) to which the solar wind is propagated: 10.5 Earth radii.
constexpr float SHIFT_REF_X = 66897.6f;

// Loads IMF_SERIES and SW_SERIES for the day (and the previous day before 02:00 UT), finds the
// shifted time T_SHIFT (s of the day) and interpolates By, Bz (nT) and Pdyn (nPa) there; G1 and G2
// only for the "T01" model. status 0 or a negative geospace status; outputs not reached keep their
// values.
void IMFSW(int32_t year, int32_t doy, float ut, float& by, float& bz, float& pdyn, float& g1,
           float& g2, const FText<4>& model, const PathText& imf_file, const PathText& sw_file,
           int32_t& status, int32_t& SHIFT_DOY, float& T_SHIFT);

// Linear interpolation at t between (t1, a1, b1) and (t2, a2, b2). Two records of the same time
// give the first record's values.
void INTERP(float t1, float t, float t2, float a1, float a2, float b1, float b2, float& a, float& b);

// Records found by the last shift search: the solar-wind record at or before the shifted time and
// the IMF record that closes the interval holding it.
int32_t shift_index_sw();
int32_t shift_index_imf();

}  // namespace zyr
