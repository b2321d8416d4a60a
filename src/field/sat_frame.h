// The satellite's frame and magnetic coordinates, from SAT_ORBIT_BLOCK and the rotations of
// the current observation time (RECALC must have run).
#pragma once
#include <cstdint>

namespace zyr {

// Reads SAT_GEI, SATZ_GEI; sets RSAT, SAT_FRAME, SAT_GSM, SAT_SM.
void RECALC2();

// Satellite frame (origin at the satellite, axes SAT_FRAME) to GSM for J >= 0; back for J < 0.
void SATGSM(float& XS, float& YS, float& ZS, float& XGSM, float& YGSM, float& ZGSM, int32_t J);

// The GSM point at distance D (Earth radii) from SAT_GSM along RAY_DIR_GSM.
void SATGSM2(float D, float& X, float& Y, float& Z);

// SM position (XSM, YSM, ZSM) and its distance R in; MAG position, magnetic longitude and
// latitude (degrees) out. Reads PI8.
void SM_MAGLON_MAGLAT(float XSM, float YSM, float ZSM, float R, float& XMAG, float& YMAG,
                      float& ZMAG, float& MLON, float& MLAT);

// MAG to MAGP (MAG turned about its Z axis by SAT_MLON) for J > 0, back for J <= 0.
void MAG_MAGP(float& X, float& Y, float& Z, float& XP, float& YP, float& ZP, int32_t J);

// Reads SAT_MLON and the tilt; sets SAT_MLT (hours, 0 <= SAT_MLT < 24).
void CAL_MLT_SAT();

}  // namespace zyr
