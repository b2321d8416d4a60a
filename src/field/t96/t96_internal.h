// Routines and tables of the T96_01 model, shared among its files (and its tests).
// Everything is double precision except DIPOLE. Positions are GSM Earth radii already scaled
// by the pressure factor, tilts in radians, fields in nT for unit amplitude.
#pragma once
#include <cstdint>

#include "common/arrays.h"

namespace zyr::t96 {

// ---- Coefficient tables (generated) ----
extern const Vec<double, 12> T96_DIPSHLD_PERP_COEFFS;
extern const Vec<double, 12> T96_DIPSHLD_PARA_COEFFS;
extern const Vec<double, 15> T96_INTERCON_COEFFS;
extern const Vec<double, 48> T96_RC_SHIELD_COEFFS;
extern const Vec<double, 48> T96_TAIL2_SHIELD_COEFFS;
extern const Vec<double, 48> T96_TAIL3_SHIELD_COEFFS;
extern const Vec<double, 26> T96_R1_INNER_COEFFS;
extern const Vec<double, 79> T96_R1_OUTER_COEFFS;
extern const Vec<double, 80> T96_R1_SHIELD_COEFFS;
extern const Vec<double, 24> T96_R2_SHIELD_COEFFS;
extern const Vec<double, 264> T96_R2_SHEET_COEFFS;

// ---- Model dipole (single precision) ----
// Reads PS, X, Y, Z; sets BX, BY, BZ: field of the model's own tilted dipole (30574 nT RE^3).
void DIPOLE(float PS, float X, float Y, float Z, float& BX, float& BY, float& BZ);

// ---- Dipole shielding ----
// Reads tilt PS and position; sets the magnetopause shielding field of the Earth's dipole.
void DIPSHLD(double PS, double X, double Y, double Z, double& BX, double& BY, double& BZ);
// Reads A(12) and position; sets the shielding field of the perpendicular dipole.
void CYLHARM(const Vec<double, 12>& A, double X, double Y, double Z, double& BX, double& BY, double& BZ);
// Reads A(12) and position; sets the shielding field of the parallel dipole.
void CYLHAR1(const Vec<double, 12>& A, double X, double Y, double Z, double& BX, double& BY, double& BZ);
// Bessel function J_K(X) of the first kind.
double BES(double X, int32_t K);
double BES0(double X);
double BES1(double X);

// ---- Interconnection field ----
// Reads position in the frame turned by the IMF clock angle; sets the field of a unit IMF there.
void INTERCON(double X, double Y, double Z, double& BX, double& BY, double& BZ);

// ---- Ring current and tail ----
// Reads sine of the tilt and position; sets the ring current (BXRC..), tail mode 2 (BXT2..) and
// tail mode 3 (BXT3..) fields, each with its shielding, for unit amplitudes.
void TAILRC96(double SPS, double X, double Y, double Z, double& BXRC, double& BYRC, double& BZRC,
              double& BXT2, double& BYT2, double& BZT2, double& BXT3, double& BYT3, double& BZT3);
// Reads A(48), position and sine of the tilt; sets the shielding field HX, HY, HZ.
void SHLCAR3X3(const Vec<double, 48>& A, double X, double Y, double Z, double SPS, double& HX, double& HY,
               double& HZ);

// ---- Region-1 currents ----
// Reads tilt and position; sets the shielded Region-1 field for unit amplitude.
void BIRK1TOT_02(double PS, double X, double Y, double Z, double& BX, double& BY, double& BZ);
// Reads V = (X, Y, Z, tilt); sets D(component, field), the 26 high-latitude basis fields.
void DIPLOOP1(const Vec<double, 4>& V, Mat<double, 3, 26>& D);
// Reads V = (X, Y, Z, tilt); sets D(component, field), the 79 plasma-sheet basis fields.
void CONDIP1(const Vec<double, 4>& V, Mat<double, 3, 79>& D);
// Reads tilt and position; sets the shielding field of the Region-1 currents.
void BIRK1SHLD(double PS, double X, double Y, double Z, double& BX, double& BY, double& BZ);
// Field of a circular loop of radius RL, centred at the origin in the X-Y plane.
void CIRCLE(double X, double Y, double Z, double RL, double& BX, double& BY, double& BZ);
// Field of a pair of loops centred at (XC, 0, 0), radius RL, inclined by +-AL about X.
void CROSSLP(double X, double Y, double Z, double& BX, double& BY, double& BZ, double XC, double RL,
             double AL);
// Fields of three dipoles (moment 30574) along +X, +Y, +Z at the origin: BXX, BYX, BZX of the X
// dipole, then of the Y dipole, then of the Z dipole.
void DIPXYZ(double X, double Y, double Z, double& BXX, double& BYX, double& BZX, double& BXY, double& BYY,
            double& BZY, double& BXZ, double& BYZ, double& BZZ);

// ---- Region-2 currents ----
// Reads tilt and position; sets the shielded Region-2 field for unit amplitude.
void BIRK2TOT_02(double PS, double X, double Y, double Z, double& BX, double& BY, double& BZ);
// Reads position and tilt; sets the shielding field of the Region-2 currents.
void BIRK2SHL(double X, double Y, double Z, double PS, double& HX, double& HY, double& HZ);
// Reads position and tilt; sets the unshielded Region-2 field (GSM).
void R2_BIRK(double X, double Y, double Z, double PS, double& BX, double& BY, double& BZ);
// The three representations, at a solar-magnetic position.
void R2INNER(double X, double Y, double Z, double& BX, double& BY, double& BZ);
void R2OUTER(double X, double Y, double Z, double& BX, double& BY, double& BZ);
void R2SHEET(double X, double Y, double Z, double& BX, double& BY, double& BZ);
// The first N conical harmonics about the Z axis.
void BCONIC(double X, double Y, double Z, Vec<double, 5>& CBX, Vec<double, 5>& CBY, Vec<double, 5>& CBZ,
            int32_t N);
// Field of a line of dipoles on the Z axis (MODE 0: step-like moment, otherwise linear).
void DIPDISTR(double X, double Y, double Z, double& BX, double& BY, double& BZ, int32_t MODE);
// Field of four loops of radius R mirrored about the X-Z and X-Y planes.
void LOOPS4(double X, double Y, double Z, double& BX, double& BY, double& BZ, double XC, double YC, double ZC,
            double R, double THETA0, double PHI);
// Dipole-like coordinate of the Region-2 current sheet.
double XKSI(double X, double Y, double Z);
double FEXP(double S, double A);
double FEXP1(double S, double A);
// Cubic step from 0 to 1 over XKS0 - DXKSI .. XKS0 + DXKSI.
double TKSI(double XKSI, double XKS0, double DXKSI);

}  // namespace zyr::t96
