// Rotations between GEI, GEO, MAG, GSM, GSE and SM (single precision), from the quantities
// RECALC left in TRANSFORM_BLOCK. J > 0 converts from the first-named system to the second,
// J <= 0 back; the triple that is read is never changed.
#pragma once
#include <cstdint>

namespace zyr {

void MAGSM(float& XMAG, float& YMAG, float& ZMAG, float& XSM, float& YSM, float& ZSM, int32_t J);
void GSMGSE(float& XGSM, float& YGSM, float& ZGSM, float& XGSE, float& YGSE, float& ZGSE, int32_t J);
void SMGSM(float& XSM, float& YSM, float& ZSM, float& XGSM, float& YGSM, float& ZGSM, int32_t J);
void GEIGEO(float& XGEI, float& YGEI, float& ZGEI, float& XGEO, float& YGEO, float& ZGEO, int32_t J);
void GEOGSM(float& XGEO, float& YGEO, float& ZGEO, float& XGSM, float& YGSM, float& ZGSM, int32_t J);
void GEIGSM(float& XGEI, float& YGEI, float& ZGEI, float& XGSM, float& YGSM, float& ZGSM, int32_t J);

// Runs RECALC for the time (every block rewritten) and returns the dipole tilt, rad.
float TILT_ANGLE(int32_t IYEAR, int32_t IDAY, int32_t IHOUR, int32_t MIN, int32_t ISEC);

// Spherical (radius, colatitude, east longitude, rad) to Cartesian for J > 0, back for J <= 0.
void SPHCAR(float& R, float& THETA, float& PHI, float& X, float& Y, float& Z, int32_t J);
// Spherical field components (Br, Btheta, Bphi) at colatitude THETA, longitude PHI to Cartesian.
void BSPCAR(float THETA, float PHI, float BR, float BTHETA, float BPHI, float& BX, float& BY,
            float& BZ);

}  // namespace zyr
