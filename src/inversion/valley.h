// The valley between the satellite and the second trace's profile: its set-up from the
// traced field line and the first profile, and its share of each point's virtual range.
#pragma once

namespace zyr {

// Bottom position and plasma frequency, satellite-side edge (sets INVERSION_ERR 15 when the
// bottom has no positive plasma frequency squared).
void SET_VALLEY_PART1();
// Far edge at HALF_WIDTH1 + HALF_WIDTH2: FHSTART, FSTART, FSTART2, FVS2 (15 when not positive).
void SET_VALLEY_PART2();
// ds/d(fN^2) of the current profile at its start frequency (Earth radii per kHz^2).
void FSTART_GRADIENT(float& DR_DFN2_OUT);
// Valley contribution P (Earth radii) to the virtual range of sounding frequency F (kHz).
void CAL_PCO_VALLEY(float F, float& P);
void CAL_PCX_VALLEY(float F, float& P);
void CAL_PCZ_VALLEY(float F, float& P);

}  // namespace zyr
