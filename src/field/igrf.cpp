// IGRF synthesis by the recursion over order and degree on Legendre functions that are not
// normalised (the Schmidt factors are already folded into the coefficients).
#include "field/igrf.h"

#include <cmath>

#include "common/blocks_field.h"
#include "common/fortran.h"
#include "field/rotations.h"

namespace zyr {

// Reads IGRF_G, IGRF_H, LEGENDRE_REC and GEO_TO_GSM; sets the field at the GSM point.
void IGRF_GSM(float XGSM, float YGSM, float ZGSM, float& HXGSM, float& HYGSM, float& HZGSM) {
    const Vec<float, 105>& G = IGRF_COEFF_BLOCK.IGRF_G;
    const Vec<float, 105>& H = IGRF_COEFF_BLOCK.IGRF_H;
    const Vec<float, 105>& REC = IGRF_COEFF_BLOCK.LEGENDRE_REC;
    Vec<float, 14> A, B;

    float XG = XGSM, YG = YGSM, ZG = ZGSM;
    float X, Y, Z;
    GEOGSM(X, Y, Z, XG, YG, ZG, -1);
    const float RHO2 = X * X + Y * Y;
    const float R = std::sqrt(RHO2 + Z * Z);
    const float C = Z / R;
    const float RHO = std::sqrt(RHO2);
    const float S = RHO / R;
    // Near the axis the longitude is undefined: take it as 0 and use the pole limit below.
    const bool POLE = S < 1.0E-5f;
    float CF, SF;
    if (POLE) {
        CF = 1.0f;
        SF = 0.0f;
    } else {
        CF = X / RHO;
        SF = Y / RHO;
    }

    const float PP = 1.0f / R;
    float P = PP;
    // Higher degrees add nothing measurable far from the Earth.
    const int I = int(R + 2.0f);
    int NM = 3 + 30 / I;
    if (NM > 13) NM = 13;
    const int K = NM + 1;
    for (int N = 1; N <= K; ++N) {
        P = P * PP;
        A(N) = P;
        B(N) = float(N) * P;
    }

    P = 1.0f;
    float D = 0.0f;
    float BBR = 0.0f, BBT = 0.0f, BBF = 0.0f;
    float U = 0.0f, V = 1.0f;
    for (int M = 1; M <= K; ++M) {
        if (M > 1) {
            const float W = U;
            U = W * CF + V * SF;
            V = V * CF - W * SF;
        }
        float Q = P, ZZ = D, BI = 0.0f, P2 = 0.0f, D2 = 0.0f;
        for (int N = M; N <= K; ++N) {
            const float AN = A(N);
            const int MN = N * (N - 1) / 2 + M;
            const float E = G(MN);
            const float HH = H(MN);
            const float W = E * V + HH * U;
            BBR = BBR + B(N) * W * Q;
            BBT = BBT - AN * W * ZZ;
            if (M > 1) {
                const float QQ = POLE ? ZZ : Q;
                BI = BI + AN * (E * U - HH * V) * QQ;
            }
            const float XK = REC(MN);
            const float DP = C * ZZ - S * Q - XK * D2;
            const float PM = C * Q - XK * P2;
            D2 = ZZ;
            P2 = Q;
            ZZ = DP;
            Q = PM;
        }
        D = S * D + C * P;
        P = S * P;
        if (M > 1) {
            BI = BI * float(M - 1);
            BBF = BBF + BI;
        }
    }

    const float BR = BBR;
    const float BT = BBT;
    float BF;
    if (POLE) {
        BF = C < 0.0f ? -BBF : BBF;
    } else {
        BF = BBF / S;
    }
    const float HE = BR * S + BT * C;
    float HX = HE * CF - BF * SF;
    float HY = HE * SF + BF * CF;
    float HZ = BR * C - BT * S;
    GEOGSM(HX, HY, HZ, HXGSM, HYGSM, HZGSM, 1);
}

// Reads IGRF_G(2), IGRF_G(3), IGRF_H(3), TILT_SIN, TILT_COS; sets the dipole field.
void DIP(float XGSM, float YGSM, float ZGSM, float& BXGSM, float& BYGSM, float& BZGSM) {
    const Vec<float, 105>& G = IGRF_COEFF_BLOCK.IGRF_G;
    const Vec<float, 105>& H = IGRF_COEFF_BLOCK.IGRF_H;
    const float SPS = TRANSFORM_BLOCK.TILT_SIN, CPS = TRANSFORM_BLOCK.TILT_COS;
    const float M0 = std::sqrt(G(2) * G(2) + G(3) * G(3) + H(3) * H(3));
    const float P = XGSM * XGSM;
    const float U = ZGSM * ZGSM;
    const float V = 3.0f * ZGSM * XGSM;
    const float T = YGSM * YGSM;
    const float Q = M0 / ipow(std::sqrt(P + T + U), 5);
    BXGSM = Q * ((T + U - 2.0f * P) * SPS - V * CPS);
    BYGSM = -3.0f * YGSM * Q * (XGSM * SPS + ZGSM * CPS);
    BZGSM = Q * ((P + T - 2.0f * U) * CPS - V * SPS);
}

}  // namespace zyr
