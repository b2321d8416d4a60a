// The valley between the satellite and the second trace's profile: its set-up from the
// traced field line and the first profile, and its share of each point's virtual range.
#pragma once

namespace zyr {

// Reads direction 2 of FIELD_LINE_TABLES, FSTART and the profile model, VALLEY_EXP_INV; sets
// VALLEY_S0, HALF_WIDTH1, FH_EQUATOR, FVS1, FVS1_SQ, NE_FVS1, FVM, FVM_SQ, NE_FVM and DR_DFN2
// (INVERSION_ERR = 15 when the bottom has no positive plasma frequency squared).
void SET_VALLEY_PART1();

// Reads HALF_WIDTH1, HALF_WIDTH2, PROCESS_MODE, FXSTART / FZSTART and the path table; sets
// FH_VALLEY_END, FHSTART, FSTART2, FSTART, FVS2, FVS2_SQ, NE_FVS2 (INVERSION_ERR = 15 when the
// far edge has no positive plasma frequency squared). Ends the program in the O mode.
void SET_VALLEY_PART2();

// Reads NCOEF, FSTART, FEND, FSTART2, FEND2, RM, A (left as found). Returned: ds/d(fN^2) of
// the profile at its start (Earth radii per kHz^2); 0 for a profile without a positive span.
void FSTART_GRADIENT(float& DR_DFN2_OUT);

// F: sounding frequency (kHz). Reads VALLEY_BLOCK, the mode's window start and the path
// table. Returned: P, the valley's share of the virtual range (Earth radii), at least WIDTH
// when there is a valley, 0 when there is none or F is below the window.
void CAL_PCO_VALLEY(float F, float& P);
void CAL_PCX_VALLEY(float F, float& P);
void CAL_PCZ_VALLEY(float F, float& P);

// Reads FSTART, FHSTART, FEND, FHEND; sets FUH_START, FUH_END (upper-hybrid frequencies at
// the profile ends, kHz).
void CAL_FUH_RANGE();

// F: a frequency (kHz). Reads FUH_START, FUH_END, the profile model and the path table.
// Returned: FN, the plasma frequency (kHz) of the profile level whose upper-hybrid frequency
// is F; FSTART when F is outside the range.
void CAL_FUH(float F, float& FN);

// F: Z-mode frequency, FR: plasma frequency (kHz). Reads the profile model and the path
// table. Returned: P, the quasi-longitudinal Z-mode virtual range (Earth radii) from the
// profile start to the level FR; 0 when FR <= FSTART.
void RECAL_PCZ_1(float F, float FR, float& P);

// F: Z-mode frequency (kHz), raised in steps of 0.001 while the valley reflects it. Reads
// VALLEY_BLOCK, FZSTART and the path table. Returned: P, the quasi-longitudinal Z-mode valley
// share (Earth radii), at least WIDTH; 0 without a valley or below FZSTART.
void RECAL_PCZ_VALLEY(float& F, float& P);

// Reads A, NCOEF and VALLEY_BLOCK; compares the profile's start slope with the valley and
// keeps the figure to itself. Changes nothing else.
void PROFILE_FITTING();

}  // namespace zyr
