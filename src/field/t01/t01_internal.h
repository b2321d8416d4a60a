// Inner routines, private blocks and coefficient tables of the T01_01 external field model.
// Everything here works in double precision; positions in Earth radii, fields in nT (the
// module routines return fields of unit amplitude, which EXTALL weights), angles in radians.
#pragma once
#include <cstdint>

#include "common/arrays.h"

namespace zyr::t01 {

// Private blocks that EXTALL and BIRK_1N2 fill for the modules they call.
struct T01TailParams {
    double shift_mode1;  // tail shift of mode 1
    double shift_mode2;  // tail shift of mode 2 (always 0)
    double D0;           // sheet half-thickness
    double DELTADY;      // thickness increase towards the flanks
};
struct T01WarpAmplitude { double G; };
struct T01HingeDistance { double RH0; };
struct T01BirkScales { double XKAPPA1, XKAPPA2; };
struct T01RcParams { double SC_SY, SC_PR, PHI; };
struct T01FacShape { double DPHI, B, RHO_0, XKAPPA; };
struct T01FacMode { int32_t MODE; };
struct T01FacHalfWidth { double DTHETA; };

inline T01TailParams T01_TAIL_PARAMS;
inline T01WarpAmplitude T01_WARP_AMPLITUDE;
inline T01HingeDistance T01_HINGE_DISTANCE = {8.0};
inline T01BirkScales T01_BIRK_SCALES;
inline T01RcParams T01_RC_PARAMS;
inline T01FacShape T01_FAC_SHAPE;
inline T01FacMode T01_FAC_MODE;
inline T01FacHalfWidth T01_FAC_HALF_WIDTH;

// Coefficient tables (t01_coefficients.cpp, generated; single-precision entries widened).
extern const Vec<double, 43> T01_PARAMS;
extern const Vec<double, 50> SHLCAR3X3_COEFFS;
extern const Vec<double, 60> TAIL_SHIELD_1;
extern const Vec<double, 60> TAIL_SHIELD_2;
extern const Vec<double, 5> TAILDISK_F;
extern const Vec<double, 5> TAILDISK_B;
extern const Vec<double, 5> TAILDISK_C;
extern const Vec<double, 31> CONE_R1M1;
extern const Vec<double, 31> CONE_R1M2;
extern const Vec<double, 31> CONE_R2M1;
extern const Vec<double, 31> CONE_R2M2;
extern const Vec<double, 86> BIRKSHL_R1M1;
extern const Vec<double, 86> BIRKSHL_R1M2;
extern const Vec<double, 86> BIRKSHL_R2M1;
extern const Vec<double, 86> BIRKSHL_R2M2;
extern const Vec<double, 86> RCSHIELD_SYMMETRIC;
extern const Vec<double, 86> RCSHIELD_PARTIAL;
extern const Vec<double, 17> AP_COEFFS;
extern const Vec<double, 34> APPRC_PARAMS;
extern const Vec<double, 46> BR_PRC_Q_PARAMS;
extern const Vec<double, 41> BT_PRC_Q_PARAMS;

struct Field3 {
    double x = 0.0, y = 0.0, z = 0.0;
};

// The eleven output triples of EXTALL: the ten unit-amplitude module fields and the total.
struct ExtallFields {
    Field3 shield, tail1, tail2, src, prc, r11, r12, r21, r22, imf, total;
};

// ---- entry and combiner (t01.cpp) ----
// Combines the modules at (X, Y, Z) for the given drivers; reads the parameter vector A and
// writes the private blocks. Outside the magnetopause only out.total is written.
void EXTALL(int32_t IOPGEN, int32_t IOPT, int32_t IOPB, int32_t IOPR, const Vec<double, 43>& A,
            int32_t NTOT, double PDYN, double DST, double BYIMF, double BZIMF, double G1, double G2,
            double PS, double X, double Y, double Z, ExtallFields& out);
// The model's own dipole (30115 nT RE^3) in GSM; keeps the tilt's sine and cosine cached.
void DIPOLE_01(double PS, double X, double Y, double Z, double& BX, double& BY, double& BZ);

// ---- dipole shielding and tail (tail_field.cpp) ----
// The two frames of the shielding harmonics, turned about Y by PS * T1 and PS * T2.
struct ShieldFrames {
    double cps, sps, s3ps;       // cos(PS), sin(PS), 2 cos(PS)
    double st1, ct1, st2, ct2;   // sine and cosine of each frame's turn
    double x1, z1, x2, z2;       // X and Z in each frame
};
ShieldFrames shield_frames(double PS, double T1, double T2, double X, double Z);
void SHLCAR3X3_01(double X, double Y, double Z, double PS, double& BX, double& BY, double& BZ);
void DEFORMED(int32_t IOPT, double PS, double X, double Y, double Z, double& BX1, double& BY1,
              double& BZ1, double& BX2, double& BY2, double& BZ2);
void WARPED(int32_t IOPT, double PS, double X, double Y, double Z, double& BX1, double& BY1,
            double& BZ1, double& BX2, double& BY2, double& BZ2);
void UNWARPED(int32_t IOPT, double X, double Y, double Z, double& BX1, double& BY1, double& BZ1,
              double& BX2, double& BY2, double& BZ2);
void TAILDISK01(double D0, double DELTADX, double DELTADY, double X, double Y, double Z,
                double& BX, double& BY, double& BZ);
void SHLCAR5X5(const Vec<double, 60>& A, double X, double Y, double Z, double DSHIFT, double& HX,
               double& HY, double& HZ);

// ---- Birkeland currents (birkeland.cpp) ----
// Outputs in the order R1 mode 1, R1 mode 2, R2 mode 1, R2 mode 2.
void BIRK_TOT(int32_t IOPB, double PS, double X, double Y, double Z, Field3& R11, Field3& R12,
              Field3& R21, Field3& R22);
void BIRK_1N2(int32_t NUMB, int32_t MODE, double PS, double X, double Y, double Z, double& BX,
              double& BY, double& BZ);
void TWOCONES(const Vec<double, 31>& A, double X, double Y, double Z, double& BX, double& BY,
              double& BZ);
void ONE_CONE(const Vec<double, 31>& A, double X, double Y, double Z, double& BX, double& BY,
              double& BZ);
double R_S(const Vec<double, 31>& A, double R, double THETA);
double THETA_S(const Vec<double, 31>& A, double R, double THETA);
void FIALCOS(double R, double THETA, double PHI, double& BTHETA, double& BPHI, int32_t N,
             double THETA0, double DT);
void BIRK_SHL(const Vec<double, 86>& A, double PS, double XSC, double X, double Y, double Z,
              double& BX, double& BY, double& BZ);
// The harmonics shared by BIRK_SHL and RC_SHIELD; each basis field is multiplied by
// basis_factor (1 for the Birkeland terms).
void shield_harmonics(const Vec<double, 86>& A, double PS, double XSC, double basis_factor,
                      double X, double Y, double Z, double& BX, double& BY, double& BZ);

// ---- ring current (ring_current.cpp) ----
void FULL_RC(int32_t IOPR, double PS, double X, double Y, double Z, double& BXSRC, double& BYSRC,
             double& BZSRC, double& BXPRC, double& BYPRC, double& BZPRC);
void SRC_PRC(int32_t IOPR, double SC_SY, double SC_PR, double PHI, double PS, double X, double Y,
             double Z, double& BXSRC, double& BYSRC, double& BZSRC, double& BXPRC, double& BYPRC,
             double& BZPRC);
void RC_SYMM(double X, double Y, double Z, double& BX, double& BY, double& BZ);
double AP(double R, double SINT, double COST);
void PRC_SYMM(double X, double Y, double Z, double& BX, double& BY, double& BZ);
double APPRC(double R, double SINT, double COST);
void PRC_QUAD(double X, double Y, double Z, double& BX, double& BY, double& BZ);
double BR_PRC_Q(double R, double SINT, double COST);
double BT_PRC_Q(double R, double SINT, double COST);
void FFS(double A, double A0, double DA, double& F, double& FA, double& FS);
void RC_SHIELD(const Vec<double, 86>& A, double PS, double XSC, double X, double Y, double Z,
               double& BX, double& BY, double& BZ);

}  // namespace zyr::t01
