// The satellite's frame, its GSM and SM positions, and magnetic coordinates.
#include "field/sat_frame.h"

#include <cmath>

#include "common/blocks_inversion.h"
#include "common/blocks_run.h"
#include "field/rotations.h"

namespace zyr {

// Reads SAT_GEI, SATZ_GEI; sets RSAT, SAT_FRAME (nadir, Z x nadir, Z as columns), SAT_GSM,
// SAT_SM. The frame is used as read: Z is neither normalised nor made perpendicular.
void RECALC2() {
    SatOrbitBlock& O = SAT_ORBIT_BLOCK;
    Mat<float, 3, 3>& F = O.SAT_FRAME;
    for (int i = 1; i <= 3; ++i) F(i, 3) = O.SATZ_GEI(i);
    O.RSAT = std::sqrt(O.SAT_GEI(1) * O.SAT_GEI(1) + O.SAT_GEI(2) * O.SAT_GEI(2) +
                       O.SAT_GEI(3) * O.SAT_GEI(3));
    for (int i = 1; i <= 3; ++i) F(i, 1) = -O.SAT_GEI(i) / O.RSAT;
    F(1, 2) = F(2, 3) * F(3, 1) - F(3, 3) * F(2, 1);
    F(2, 2) = F(3, 3) * F(1, 1) - F(1, 3) * F(3, 1);
    F(3, 2) = F(1, 3) * F(2, 1) - F(2, 3) * F(1, 1);
    GEIGSM(O.SAT_GEI(1), O.SAT_GEI(2), O.SAT_GEI(3), O.SAT_GSM(1), O.SAT_GSM(2), O.SAT_GSM(3), 1);
    SMGSM(O.SAT_SM(1), O.SAT_SM(2), O.SAT_SM(3), O.SAT_GSM(1), O.SAT_GSM(2), O.SAT_GSM(3), -1);
}

// Reads RSAT, SAT_FRAME and the rotations; sets the other triple. J = 0 is frame to GSM.
void SATGSM(float& XS, float& YS, float& ZS, float& XGSM, float& YGSM, float& ZGSM, int32_t J) {
    const SatOrbitBlock& O = SAT_ORBIT_BLOCK;
    const Mat<float, 3, 3>& F = O.SAT_FRAME;
    float P1, P2, P3;
    if (J >= 0) {
        const float X = XS - O.RSAT, Y = YS, Z = ZS;
        P1 = X * F(1, 1) + Y * F(1, 2) + Z * F(1, 3);
        P2 = X * F(2, 1) + Y * F(2, 2) + Z * F(2, 3);
        P3 = X * F(3, 1) + Y * F(3, 2) + Z * F(3, 3);
        GEIGSM(P1, P2, P3, XGSM, YGSM, ZGSM, 1);
    } else {
        GEIGSM(P1, P2, P3, XGSM, YGSM, ZGSM, -1);
        XS = P1 * F(1, 1) + P2 * F(2, 1) + P3 * F(3, 1) + O.RSAT;
        YS = P1 * F(1, 2) + P2 * F(2, 2) + P3 * F(3, 2);
        ZS = P1 * F(1, 3) + P2 * F(2, 3) + P3 * F(3, 3);
    }
}

// Reads SAT_GSM, RAY_DIR_GSM; sets the point D along the ray.
void SATGSM2(float D, float& X, float& Y, float& Z) {
    const Vec<float, 3>& S = SAT_ORBIT_BLOCK.SAT_GSM;
    const Vec<double, 3>& R = SAT_RAY_GEOMETRY.RAY_DIR_GSM;
    X = float(S(1) + D * R(1));
    Y = float(S(2) + D * R(2));
    Z = float(S(3) + D * R(3));
}

// Reads the SM position, R, MAG_SM rotation and PI8; sets the MAG position, MLON in [0, 360)
// and MLAT (degrees).
void SM_MAGLON_MAGLAT(float XSM, float YSM, float ZSM, float R, float& XMAG, float& YMAG,
                      float& ZMAG, float& MLON, float& MLAT) {
    const double PI8 = TILT_PI_BLOCK.PI8;
    MAGSM(XMAG, YMAG, ZMAG, XSM, YSM, ZSM, -1);
    if (XMAG == 0.0f) {
        MLON = YMAG >= 0.0f ? 90.0f : 270.0f;
    } else {
        const float A = float(double(std::atan(std::fabs(YMAG / XMAG))) * 180.0 / PI8);
        if (XMAG > 0.0f)
            MLON = YMAG >= 0.0f ? A : 360.0f - A;
        else
            MLON = YMAG >= 0.0f ? 180.0f - A : 180.0f + A;
    }
    // Rounding can put a point on the dipole axis just beyond |ZMAG| = R; the arc-cosine is
    // then taken at the pole rather than giving no latitude at all.
    float CT = ZMAG / R;
    if (CT > 1.0f) CT = 1.0f;
    if (CT < -1.0f) CT = -1.0f;
    MLAT = float(90.0 - double(std::acos(CT)) * 180.0 / PI8);
}

// Reads SAT_MLON and PI8; sets the other triple. Only the factor PI8 is double: the longitude
// is divided by 180 in single precision.
void MAG_MAGP(float& X, float& Y, float& Z, float& XP, float& YP, float& ZP, int32_t J) {
    const float PHI = float(double(SAT_ORBIT_BLOCK.SAT_MLON / 180.0f) * TILT_PI_BLOCK.PI8);
    const float C = std::cos(PHI), S = std::sin(PHI);
    if (J > 0) {
        const float X0 = X, Y0 = Y, Z0 = Z;
        XP = C * X0 + S * Y0;
        YP = C * Y0 - S * X0;
        ZP = Z0;
    } else {
        const float X0 = XP, Y0 = YP, Z0 = ZP;
        X = C * X0 - S * Y0;
        Y = S * X0 + C * Y0;
        Z = Z0;
    }
}

// Reads SAT_MLON and the rotations; sets SAT_MLT, hours from the magnetic midnight meridian.
void CAL_MLT_SAT() {
    float XGSM = -1.0f, YGSM = 0.0f, ZGSM = 0.0f;
    float XSM, YSM, ZSM, XMAG, YMAG, ZMAG, ALON, ALAT;
    SMGSM(XSM, YSM, ZSM, XGSM, YGSM, ZGSM, -1);
    SM_MAGLON_MAGLAT(XSM, YSM, ZSM, 1.0f, XMAG, YMAG, ZMAG, ALON, ALAT);
    float MLT = (SAT_ORBIT_BLOCK.SAT_MLON - ALON) / 15.0f;
    // Longitudes lie in [0, 360), so at most one turn is removed below; an absurd longitude
    // is reduced at once (exactly) instead of spinning, and a non-finite one is left alone.
    if (!std::isfinite(MLT)) {
        SAT_ORBIT_BLOCK.SAT_MLT = MLT;
        return;
    }
    if (std::fabs(MLT) >= 48.0f) MLT = std::fmod(MLT, 24.0f);
    while (MLT >= 24.0f) MLT = MLT - 24.0f;
    while (MLT < 0.0f) MLT = MLT + 24.0f;
    SAT_ORBIT_BLOCK.SAT_MLT = MLT;
}

}  // namespace zyr
