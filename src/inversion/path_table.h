// The path table: straight-ray path and interpolation along the path.
#pragma once

namespace zyr {

// Reads SAT_GSM, RAY_DIR_GSM, PSI8, FCE_SCALE, RM_MAX; fills RAY_PATH_TABLE along a straight
// ray and writes "fHRI_RAY.DAT" when IDEBUG > 0.
void FHRI_RAY_PATH();

// R: distance along the path from the satellite (Earth radii). FH: gyrofrequency (kHz) and
// RI: angle RI (radians) there, by a parabola through three neighbouring table points.
void GET_FHRI(float R, float& FH, float& RI);

// R as above; X, Y, Z: GSM position (Earth radii) at that distance.
void GET_RAY_GSM(float R, float& X, float& Y, float& Z);

// Helpers of the path listings.
// MAG longitude (degrees, 0 <= value < 360) of the MAG point (x, y), by quadrant.
float mag_longitude(float x, float y);
// Angle between the ray and the field (degrees, clamped to 0..180) from the angle RI (rad).
float bk_degrees(float ri);

}  // namespace zyr
