// W times the group refractive index d(mu f)/df of the cold collisionless magneto-ionic
// medium (Appleton-Hartree without collisions), one routine per mode.
//
// Given (all single precision): W, weight factor (a quadrature node, 0 < W < 1); F, wave
// frequency (kHz); FN2, plasma frequency squared (kHz^2); FH, gyrofrequency (kHz); THETA, angle
// between the wave normal and the plane perpendicular to the field (rad, pi/2 along the field).
// Returned: UG = W * group index, or 0 where the mode does not propagate.
#pragma once

namespace zyr {

// Ordinary mode; none along the field.
void GOSUB(const float& W, const float& F, const float& FN2, const float& FH, const float& THETA, float& UG);
// Extraordinary mode, reflecting at fN^2 = F (F - FH).
void GXSUB(const float& W, const float& F, const float& FN2, const float& FH, const float& THETA, float& UG);
// Slow extraordinary (Z) mode, reflecting at fN^2 = F (F + FH).
void GZSUB(const float& W, const float& F, const float& FN2, const float& FH, const float& THETA, float& UG);
// Z mode without the formula along the field (0 there).
void GZSUBP(const float& W, const float& F, const float& FN2, const float& FH, const float& THETA, float& UG);
// Ordinary mode below X = 1 joined to the Z mode above it.
void GOZOSUB(const float& W, const float& F, const float& FN2, const float& FH, const float& THETA, float& UG);

// Writes the table of the four group indices against X for Y = 2 along the field into
// "UG(Y=2.0,AKB= 0.0).DAT".
void CHECK_GROUP_INDEX();

}  // namespace zyr
