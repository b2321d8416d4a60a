// Rotations between the coordinate systems of the observation time. Each routine reads the
// input triple into locals first, so that a caller may pass the same variables for both.
#include "field/rotations.h"

#include <cmath>

#include "common/blocks_field.h"
#include "field/recalc.h"

namespace zyr {

// Reads MAG_SM_COS, MAG_SM_SIN; sets the other triple.
void MAGSM(float& XMAG, float& YMAG, float& ZMAG, float& XSM, float& YSM, float& ZSM, int32_t J) {
    const float C = TRANSFORM_BLOCK.MAG_SM_COS, S = TRANSFORM_BLOCK.MAG_SM_SIN;
    if (J > 0) {
        const float X = XMAG, Y = YMAG, Z = ZMAG;
        XSM = X * C - Y * S;
        YSM = X * S + Y * C;
        ZSM = Z;
    } else {
        const float X = XSM, Y = YSM, Z = ZSM;
        XMAG = X * C + Y * S;
        YMAG = Y * C - X * S;
        ZMAG = Z;
    }
}

// Reads GSE_GSM_COS, GSE_GSM_SIN; sets the other triple.
void GSMGSE(float& XGSM, float& YGSM, float& ZGSM, float& XGSE, float& YGSE, float& ZGSE, int32_t J) {
    const float C = TRANSFORM_BLOCK.GSE_GSM_COS, S = TRANSFORM_BLOCK.GSE_GSM_SIN;
    if (J > 0) {
        const float X = XGSM, Y = YGSM, Z = ZGSM;
        XGSE = X;
        YGSE = Y * C - Z * S;
        ZGSE = Y * S + Z * C;
    } else {
        const float X = XGSE, Y = YGSE, Z = ZGSE;
        XGSM = X;
        YGSM = Y * C + Z * S;
        ZGSM = Z * C - Y * S;
    }
}

// Reads TILT_COS, TILT_SIN; sets the other triple.
void SMGSM(float& XSM, float& YSM, float& ZSM, float& XGSM, float& YGSM, float& ZGSM, int32_t J) {
    const float C = TRANSFORM_BLOCK.TILT_COS, S = TRANSFORM_BLOCK.TILT_SIN;
    if (J > 0) {
        const float X = XSM, Y = YSM, Z = ZSM;
        XGSM = X * C + Z * S;
        YGSM = Y;
        ZGSM = Z * C - X * S;
    } else {
        const float X = XGSM, Y = YGSM, Z = ZGSM;
        XSM = X * C - Z * S;
        YSM = Y;
        ZSM = X * S + Z * C;
    }
}

// Reads GST_COS, GST_SIN; sets the other triple.
void GEIGEO(float& XGEI, float& YGEI, float& ZGEI, float& XGEO, float& YGEO, float& ZGEO, int32_t J) {
    const float C = TRANSFORM_BLOCK.GST_COS, S = TRANSFORM_BLOCK.GST_SIN;
    if (J > 0) {
        const float X = XGEI, Y = YGEI, Z = ZGEI;
        XGEO = X * C + Y * S;
        YGEO = Y * C - X * S;
        ZGEO = Z;
    } else {
        const float X = XGEO, Y = YGEO, Z = ZGEO;
        XGEI = X * C - Y * S;
        YGEI = Y * C + X * S;
        ZGEI = Z;
    }
}

// Reads GEO_TO_GSM; sets the other triple.
void GEOGSM(float& XGEO, float& YGEO, float& ZGEO, float& XGSM, float& YGSM, float& ZGSM, int32_t J) {
    const Mat<float, 3, 3>& A = TRANSFORM_BLOCK.GEO_TO_GSM;
    if (J > 0) {
        const float X = XGEO, Y = YGEO, Z = ZGEO;
        XGSM = A(1, 1) * X + A(1, 2) * Y + A(1, 3) * Z;
        YGSM = A(2, 1) * X + A(2, 2) * Y + A(2, 3) * Z;
        ZGSM = A(3, 1) * X + A(3, 2) * Y + A(3, 3) * Z;
    } else {
        const float X = XGSM, Y = YGSM, Z = ZGSM;
        XGEO = A(1, 1) * X + A(2, 1) * Y + A(3, 1) * Z;
        YGEO = A(1, 2) * X + A(2, 2) * Y + A(3, 2) * Z;
        ZGEO = A(1, 3) * X + A(2, 3) * Y + A(3, 3) * Z;
    }
}

// Reads GST_COS, GST_SIN, GEO_TO_GSM; sets the other triple (through GEO).
void GEIGSM(float& XGEI, float& YGEI, float& ZGEI, float& XGSM, float& YGSM, float& ZGSM, int32_t J) {
    float XGEO, YGEO, ZGEO;
    if (J > 0) {
        GEIGEO(XGEI, YGEI, ZGEI, XGEO, YGEO, ZGEO, J);
        GEOGSM(XGEO, YGEO, ZGEO, XGSM, YGSM, ZGSM, J);
    } else {
        GEOGSM(XGEO, YGEO, ZGEO, XGSM, YGSM, ZGSM, J);
        GEIGEO(XGEI, YGEI, ZGEI, XGEO, YGEO, ZGEO, J);
    }
}

// Rewrites every per-date block for the time; returns DIPOLE_TILT (rad).
float TILT_ANGLE(int32_t IYEAR, int32_t IDAY, int32_t IHOUR, int32_t MIN, int32_t ISEC) {
    // Its own tilt variable: the run's PSI8 is not touched.
    static double PSI;
    RECALC(IYEAR, IDAY, IHOUR, MIN, ISEC, PSI);
    return TRANSFORM_BLOCK.DIPOLE_TILT;
}

// Spherical <-> Cartesian; angles in rad, longitude returned in [0, 2 pi).
void SPHCAR(float& R, float& THETA, float& PHI, float& X, float& Y, float& Z, int32_t J) {
    if (J > 0) {
        const float SQ = R * std::sin(THETA);
        X = SQ * std::cos(PHI);
        Y = SQ * std::sin(PHI);
        Z = R * std::cos(THETA);
        return;
    }
    const float XX = X, YY = Y, ZZ = Z;
    float SQ = XX * XX + YY * YY;
    R = std::sqrt(SQ + ZZ * ZZ);
    if (SQ != 0.0f) {
        SQ = std::sqrt(SQ);
        PHI = std::atan2(YY, XX);
        THETA = std::atan2(SQ, ZZ);
        if (PHI < 0.0f) PHI = PHI + 6.2831855f;
    } else {
        PHI = 0.0f;
        THETA = ZZ < 0.0f ? 3.1415927f : 0.0f;
    }
}

// Spherical field components at (THETA, PHI) to Cartesian.
void BSPCAR(float THETA, float PHI, float BR, float BTHETA, float BPHI, float& BX, float& BY,
            float& BZ) {
    const float S = std::sin(THETA), C = std::cos(THETA);
    const float SF = std::sin(PHI), CF = std::cos(PHI);
    const float BE = BR * S + BTHETA * C;
    BX = BE * CF - BPHI * SF;
    BY = BE * SF + BPHI * CF;
    BZ = BR * C - BTHETA * S;
}

}  // namespace zyr
