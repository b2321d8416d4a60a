// The IGRF main field at a GSM point, from the coefficients RECALC prepared (single precision).
#pragma once

namespace zyr {

// GSM position (Earth radii) in; IGRF field (nT, GSM) out. Reads IGRF_COEFF_BLOCK and
// GEO_TO_GSM. The maximal degree falls with the distance (13 below 2 Earth radii, 3 beyond 29).
void IGRF_GSM(float XGSM, float YGSM, float ZGSM, float& HXGSM, float& HYGSM, float& HZGSM);

// Field of the tilted centred dipole of the degree-1 coefficients at a GSM position (nT, GSM).
void DIP(float XGSM, float YGSM, float ZGSM, float& BXGSM, float& BYGSM, float& BZGSM);

}  // namespace zyr
