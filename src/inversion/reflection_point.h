// Gyrofrequency and angle at the profile ends, at the reflection point of a sounding
// frequency and at the quadrature points of its kernel, placed on the accepted profile.
#pragma once

#include "common/arrays.h"

namespace zyr {

// Accepted distance s_E(F) (RE): the accepted profile's series at plasma frequency F (kHz),
// extrapolated outside its band.
float accepted_distance(float F);

// Reads PROCESS_MODE, FH_SAT, RI_SAT, RM_EFF; sets FHEND, RIEND (and FHSTART, RISTART for
// modes 1 to 3).
void CAL_FHRI_RANGE();

// F: sounding frequency (kHz) of the O, X or Z mode. Reads EFFECT_PARAMETERS, FHSTART,
// RISTART, FHEND, RIEND and the path table; sets TFHR (kHz) and RIR (rad) at its reflection.
void CAL_FO_TFHR_RIR(const float& F);
void CAL_FX_TFHR_RIR(const float& F);
void CAL_FZ_TFHR_RIR(const float& F);

// FN2K: plasma frequencies squared (kHz^2) of the 16 quadrature nodes. Reads TFHR, RIR,
// EFFECT_PARAMETERS and the path table; sets TFH(1..16), RI(1..16); INVERSION_ERR = 15 at a
// node without a positive plasma frequency.
void CAL_TFH_RI_H(const Vec<float, 16>& FN2K);

// F: a Z-mode frequency (kHz). Reads the profile model and the path table; sets TFHR, RIR,
// FH_CHECK, RI_CHECK. Looks for an upper-hybrid resonance below the reflection; no result.
void CHECK_Z_RESONANCE(const float& F);

}  // namespace zyr
