// Field and ray geometry at the satellite: field direction and model gyrofrequency, ray
// direction cosines, the ray-field angle, and a few helpers the run does not call.
#pragma once
#include <cstdint>

namespace zyr {

// Reads SAT_GSM, PSI8; sets B_UNIT_SAT, B_GSM_ANGLES and FCE_MODEL_SAT.
void GET_FIELD_SATELLITE();
// Reads RAY_AZ, RAY_EL (degrees, satellite frame) and the satellite frame; sets
// RAY_THETA_PHI, RAY_DIR_SAT, RAY_SAT_ANGLES, RAY_DIR_GSM, RAY_GSM_ANGLES.
void RAY_COS_IN_GSM();
// Reads DUCT_MODE, RAY_DIR_GSM, B_UNIT_SAT; sets RAY_B_ANGLE(_DEG) and RI_SAT(_DEG).
void CAL_DIPANGLE_SATELLITE();

// Reads DUCT_MODE, B_UNIT_SAT, SAT_GSM; for a ducted ray sets RAY_DIR_GSM along +-B,
// RAY_GSM_ANGLES, and RAY_AZ, RAY_EL (degrees) of that ray in the satellite frame.
void RAY_IN_SAT();
// XS, YS, ZS: point in the satellite frame (Earth radii). FH: model gyrofrequency there
// (kHz, unscaled); RI: pi/2 minus the angle between RAY_DIR_GSM and the field (radians).
void FH_DIP(float XS, float YS, float ZS, float& FH, float& RI);
// As FH_DIP at distance D (Earth radii) along the ray from the satellite.
void FH_DIP2(float D, float& FH, float& RI);
// Direction of the Sun in GEI (unit vector) for the date and time.
void SUN_GEI(int32_t IYEAR, int32_t IDAY, int32_t IHOUR, int32_t MIN, int32_t ISEC, float& SX, float& SY,
             float& SZ);

}  // namespace zyr
