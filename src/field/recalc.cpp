// Per-date set-up: the IGRF coefficients and rotation quantities of one observation time.
#include "field/recalc.h"

#include <cmath>

#include "common/blocks_field.h"
#include "common/fformat.h"
#include "field/igrf_coeffs.h"
#include "platform/platform.h"

namespace zyr {

// Reads the time; sets GST, SLONG, SRASN, SDEC (rad). The day count and the angle reductions
// run in double precision: a single-precision day count since 1900 loses the time of day.
void SUN_EARTH(int32_t IYEAR, int32_t IDAY, int32_t IHOUR, int32_t MIN, int32_t ISEC, float& GST,
               float& SLONG, float& SRASN, float& SDEC) {
    constexpr float RAD = 57.29578f;
    if (IYEAR < 1901 || IYEAR > 2099) return;
    const double FDAY = double(IHOUR * 3600 + MIN * 60 + ISEC) / 86400.0;
    const double DJ = double(365 * (IYEAR - 1900) + (IYEAR - 1901) / 4 + IDAY) - 0.5 + FDAY;
    const float T = float(DJ / 36525.0);
    // Single-precision coefficients, used with the day count in double precision.
    constexpr double C1 = 279.6966857910156, C2 = 0.9856473207473755, C3 = 279.69097900390625;
    constexpr double C4 = 358.475830078125, C5 = 0.9856002926826477;
    const float VL = float(std::fmod(C1 + C2 * DJ, 360.0));
    GST = float(std::fmod(C3 + C2 * DJ + 360.0 * FDAY + 180.0, 360.0) / double(RAD));
    const float G = float(std::fmod(C4 + C5 * DJ, 360.0) / double(RAD));
    SLONG = (VL + (1.91946f - 0.004789f * T) * std::sin(G) + 0.020094f * std::sin(2.0f * G)) / RAD;
    if (SLONG > 6.2831855f) SLONG = SLONG - 6.2831855f;
    if (SLONG < 0.0f) SLONG = SLONG + 6.2831855f;
    const float OBLIQ = (23.45229f - 0.0130125f * T) / RAD;
    const float SOB = std::sin(OBLIQ);
    const float SLP = SLONG - 9.924E-5f;
    const float SIND = SOB * std::sin(SLP);
    const float COSD = std::sqrt(1.0f - SIND * SIND);
    const float SC = SIND / COSD;
    SDEC = std::atan(SC);
    SRASN = 3.1415927f - std::atan2(std::cos(OBLIQ) / SOB * SC, -std::cos(SLP) / COSD);
}

namespace {

void year_warning(int32_t passed, int32_t used) {
    console_line("");
    console_line("");
    console_line(fmt("(1X,A,I4)", "**** RECALC WARNS: YEAR IS OUT OF INTERVAL 1965-2010: IYEAR=",
                     passed));
    console_line(fmt("(6X,A,I4)", "CALCULATIONS WILL BE DONE FOR IYEAR=", used));
    console_line("");
}

}  // namespace

// Reads the time and the IGRF-10 tables; sets IGRF_COEFF_BLOCK, TRANSFORM_BLOCK and PSI8.
void RECALC(int32_t IYEAR, int32_t IDAY, int32_t IHOUR, int32_t MIN, int32_t ISEC, double& PSI8) {
    // The Sun's position persists like every working value (it is always recomputed here,
    // since the clamped year is inside the range SUN_EARTH accepts).
    static float GST, SLONG, SRASN, SDEC;
    IgrfCoeffBlock& C = IGRF_COEFF_BLOCK;
    TransformBlock& T = TRANSFORM_BLOCK;

    int32_t IY = IYEAR;
    if (IY < 1965) IY = 1965;
    if (IY > 2010) IY = 2010;
    if (IY != IYEAR) year_warning(IYEAR, IY);

    for (int N = 1; N <= 14; ++N) {
        const int N2 = 2 * N - 1;
        const int N2M3 = 2 * N - 3;
        for (int M = 1; M <= N; ++M) {
            const int K = N * (N - 1) / 2 + M;
            C.LEGENDRE_REC(K) = float((N - M) * (N + M - 2)) / float(N2 * N2M3);
        }
    }

    Vec<float, 105>& G = C.IGRF_G;
    Vec<float, 105>& H = C.IGRF_H;
    const float TY = float(IY) + float(IDAY - 1) / 365.25f;
    if (IY < 2005) {
        const int E = IY < 1970 ? 1 : IY < 1975 ? 2 : IY < 1980 ? 3 : IY < 1985 ? 4
                    : IY < 1990 ? 5 : IY < 1995 ? 6 : IY < 2000 ? 7 : 8;  // column of epoch E
        const float F2 = (TY - float(1960 + 5 * E)) / 5.0f;
        const float F1 = 1.0f - F2;
        const int KMAX = E <= 6 ? 66 : 105;
        for (int K = 1; K <= KMAX; ++K) {
            G(K) = F1 * IGRF_TABLE_G(K, E) + F2 * IGRF_TABLE_G(K, E + 1);
            H(K) = F1 * IGRF_TABLE_H(K, E) + F2 * IGRF_TABLE_H(K, E + 1);
        }
        for (int K = KMAX + 1; K <= 105; ++K) {
            G(K) = 0.0f;
            H(K) = 0.0f;
        }
    } else {
        const float DT = TY - 2005.0f;
        for (int K = 1; K <= 105; ++K) {
            G(K) = IGRF_TABLE_G(K, 9);
            H(K) = IGRF_TABLE_H(K, 9);
            if (K <= 45) {
                G(K) = G(K) + DT * IGRF_SV_G(K);
                H(K) = H(K) + DT * IGRF_SV_H(K);
            }
        }
    }

    // Schmidt semi-normalisation folded into the coefficients.
    float S = 1.0f;
    for (int N = 2; N <= 14; ++N) {
        const int MN = N * (N - 1) / 2 + 1;
        S = S * float(2 * N - 3) / float(N - 1);
        G(MN) = G(MN) * S;
        H(MN) = H(MN) * S;
        float P = S;
        for (int M = 2; M <= N; ++M) {
            const float AA = M == 2 ? 2.0f : 1.0f;
            P = P * std::sqrt(AA * float(N - M + 1) / float(N + M - 2));
            const int MNN = MN + M - 1;
            G(MNN) = G(MNN) * P;
            H(MNN) = H(MNN) * P;
        }
    }

    const float G10 = -G(2);
    const float G11 = G(3);
    const float H11 = H(3);
    const float SQ = std::sqrt(G11 * G11 + H11 * H11);
    const float SQR = std::sqrt(G10 * G10 + SQ * SQ);
    const float SL0 = -H11 / SQ;
    const float CL0 = -G11 / SQ;
    const float ST0 = SQ / SQR;
    const float CT0 = G10 / SQR;
    Vec<float, 8>& A = T.DIPOLE_AXIS_GEO;
    A(1) = ST0;
    A(2) = CT0;
    A(3) = SL0;
    A(4) = CL0;
    A(5) = CT0 * CL0;
    A(6) = ST0 * CL0;
    A(7) = CT0 * SL0;
    A(8) = ST0 * SL0;
    const float STCL = A(6), STSL = A(8);

    SUN_EARTH(IY, IDAY, IHOUR, MIN, ISEC, GST, SLONG, SRASN, SDEC);

    // Sun direction = GSM X axis, in GEI.
    const float S1 = std::cos(SRASN) * std::cos(SDEC);
    const float S2 = std::sin(SRASN) * std::cos(SDEC);
    const float S3 = std::sin(SDEC);
    T.GST_COS = std::cos(GST);
    T.GST_SIN = std::sin(GST);
    const float CGST = T.GST_COS, SGST = T.GST_SIN;

    // Dipole axis in GEI.
    const float DIP1 = STCL * CGST - STSL * SGST;
    const float DIP2 = STCL * SGST + STSL * CGST;
    const float DIP3 = CT0;

    // GSM Y axis = dipole x Sun, normalised; Z = X x Y.
    float Y1 = DIP2 * S3 - DIP3 * S2;
    float Y2 = DIP3 * S1 - DIP1 * S3;
    float Y3 = DIP1 * S2 - DIP2 * S1;
    const float Y = std::sqrt(Y1 * Y1 + Y2 * Y2 + Y3 * Y3);
    Y1 = Y1 / Y;
    Y2 = Y2 / Y;
    Y3 = Y3 / Y;
    const float Z1 = S2 * Y3 - S3 * Y2;
    const float Z2 = S3 * Y1 - S1 * Y3;
    const float Z3 = S1 * Y2 - S2 * Y1;

    // Ecliptic pole (0, -sin e, cos e) in GEI and the GSE Y axis = pole x Sun.
    const float DJ = float(365 * (IY - 1900) + (IY - 1901) / 4 + IDAY) - 0.5f +
                     float(IHOUR * 3600 + MIN * 60 + ISEC) / 86400.0f;
    const float TC = DJ / 36525.0f;
    const float OBLIQ = (23.45229f - 0.0130125f * TC) / 57.29578f;
    const float DZ1 = 0.0f;
    const float DZ2 = -std::sin(OBLIQ);
    const float DZ3 = std::cos(OBLIQ);
    const float DY1 = DZ2 * S3 - DZ3 * S2;
    const float DY2 = DZ3 * S1 - DZ1 * S3;
    const float DY3 = DZ1 * S2 - DZ2 * S1;
    T.GSE_GSM_COS = Y1 * DY1 + Y2 * DY2 + Y3 * DY3;
    T.GSE_GSM_SIN = Y1 * DZ1 + Y2 * DZ2 + Y3 * DZ3;

    T.TILT_SIN = DIP1 * S1 + DIP2 * S2 + DIP3 * S3;
    T.TILT_COS = std::sqrt(1.0f - T.TILT_SIN * T.TILT_SIN);
    T.DIPOLE_TILT = std::asin(T.TILT_SIN);
    PSI8 = T.DIPOLE_TILT;

    // MAG X and Y axes in GEI.
    const float EXMAGX = CT0 * (CL0 * CGST - SL0 * SGST);
    const float EXMAGY = CT0 * (CL0 * SGST + SL0 * CGST);
    const float EXMAGZ = -ST0;
    const float EYMAGX = -(SL0 * CGST + CL0 * SGST);
    const float EYMAGY = CL0 * CGST - SL0 * SGST;
    T.MAG_SM_COS = Y1 * EYMAGX + Y2 * EYMAGY;
    T.MAG_SM_SIN = Y1 * EXMAGX + Y2 * EXMAGY + Y3 * EXMAGZ;

    // GEO axes in GEI are (cos G, sin G, 0), (-sin G, cos G, 0), (0, 0, 1).
    Mat<float, 3, 3>& M = T.GEO_TO_GSM;
    M(1, 1) = S1 * CGST + S2 * SGST;
    M(1, 2) = -S1 * SGST + S2 * CGST;
    M(1, 3) = S3;
    M(2, 1) = Y1 * CGST + Y2 * SGST;
    M(2, 2) = -Y1 * SGST + Y2 * CGST;
    M(2, 3) = Y3;
    M(3, 1) = Z1 * CGST + Z2 * SGST;
    M(3, 2) = -Z1 * SGST + Z2 * CGST;
    M(3, 3) = Z3;
}

}  // namespace zyr
