// The profile model: path distance as a series of shifted Chebyshev polynomials in a
// logarithmic plasma-frequency variable, its accepted copy, and the power-law valley.
#pragma once
#include <cstdint>

#include "common/arrays.h"

namespace zyr {

// Series value s(f) = RMV + t * sum_i AV(i) T*_(i-1)(t), t = ln(FN/FM)/ln(FS/FM), without any
// band test (outside [FS, FM] the series is extrapolated). Single precision throughout.
float profile_series(int N, float FS, float FM, float RMV, const Vec<float, 10>& AV, float FN);

// Given: N coefficients, band FS..FM (kHz), distance RMV at FM (RE), coefficients AV, plasma
// frequency FN (kHz). Returned: R, path distance (RE); 0 outside the band.
void GET_FN_R(int32_t N, float FS, float FM, float RMV, const Vec<float, 10>& AV, float FN, float& R);

// Given: shape exponent P, edge density NEE (cm^-3), half-width W (RE), bottom density NEB,
// bottom distance S0, path distance R. Returned: density NE (cm^-3) and plasma frequency FN (kHz).
void GET_VALLEY_FN_R(float P, float NEE, float W, float NEB, float S0, float& NE, float& FN, float R);

// Reads PROFILE_MODEL_BLOCK and FHSTART, FHEND, RISTART, RIEND; sets EFFECT_PARAMETERS.
void SET_EFFECT_PARAMETERS();

// Reads EFFECT_PARAMETERS; sets the same fields of PROFILE_MODEL_BLOCK and RUN_CONTROL_BLOCK.
void GET_EFFECT_PARAMETERS();

// Reads "TEMP.PRO" and VALLEY_BLOCK; fits a power series under an end constraint, writes
// "TEMP.TMP" and sets NCOEF, RS, A of PROFILE_MODEL_BLOCK.
void FIT_PROFILE();

// Reads the ".PRO" file of INPUT_FILE; sets OUT_FILE, LSHELL and INV_LAT.
void SMOOTH_PROFILE();

}  // namespace zyr
