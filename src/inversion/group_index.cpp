// Group refractive index of the O, X and Z modes.
#include "inversion/group_index.h"

#include <cmath>
#include <string>

#include "common/fformat.h"
#include "common/fortran.h"
#include "common/textfile.h"

namespace zyr {

namespace {

// Above this |THETA| the wave normal counts as along the field.
constexpr float kLongitudinal = 1.570795f;
// The O-mode formula is evaluated no closer to the field direction than this.
constexpr float kOModeLimit = 1.570791f;

enum class Branch { X, Z };

// Oblique form shared by the X and Z modes; FC is the mode's cut-off value of fN^2 at F, FH.
float oblique_core(Branch mode, float W, float FN2, float FH, float THETA, float FC) {
    const float s = std::sin(THETA);
    const float S2 = s * s;
    const float Q4 = 4.0f * S2 / ((S2 + 1.0f) * (S2 + 1.0f));
    const float Q2 = 2.0f * S2 / (S2 + 1.0f);
    const float Xc = FN2 / FC;
    if (Xc >= 1.0f) return 0.0f;
    const float Dc = 1.0f - Xc;
    if (Dc <= 0.0f) return 0.0f;
    const float Yc = FH / std::sqrt(FC);
    const float P = mode == Branch::X ? (std::sqrt(Yc * Yc + 4.0f) - Yc) / 2.0f
                                      : -(std::sqrt(Yc * Yc + 4.0f) + Yc) / 2.0f;
    const float K = 1.0f - Yc * P;
    const float KX = K * Xc;
    const float m = Dc * (P / Yc);
    const float M = (m + 2.0f) * m;
    const float R2 = Q4 * M + 1.0f;
    const float R = R2 < 1e-12f ? 1e-12f : std::sqrt(R2);
    const float a = Q2 / (R + 1.0f);
    const float b = Yc * P * M;
    const float E = K + m - b * a;
    const float N = (1.0f - a) * b / E;
    const float G = 2.0f * M / (R + 1.0f) - (M + 1.0f) * (KX + 1.0f) / R;
    const float H = 1.0f + (KX / (E * E)) * (1.0f + 0.5f * Q2 * G);
    if (N <= 0.0f || H < 0.0f) return 0.0f;
    return std::sqrt(W * W / N) * H;
}

// Unmagnetised plasma: W / sqrt(1 - X). Where the wave does not propagate (X >= 1) it is 0,
// as everywhere else, rather than an infinity or a NaN that would poison a kernel sum.
float unmagnetised(float W, float F, float FN2) {
    const float d = 1.0f - FN2 / (F * F);
    if (d <= 0.0f) return 0.0f;
    return W / std::sqrt(d);
}

// Along the field: group index of mu^2 = 1 - Xc with Xc = FN2/((F - SFH) F), SFH = +FH for the
// X mode and -FH for the Z mode.
float longitudinal(float W, float F, float FN2, float FH, Branch mode) {
    const float fc = mode == Branch::X ? (F - FH) * F : (F + FH) * F;
    const float Xc = FN2 / fc;
    if (Xc >= 1.0f || 1.0f - Xc <= 0.0f) return 0.0f;
    const float r = std::sqrt(1.0f - Xc);
    if (r <= 0.0f) return 0.0f;
    if (mode == Branch::X) return (1.0f + 0.5f * Xc * FH / (F - FH)) * W / r;
    return (1.0f - 0.5f * Xc * FH / (F + FH)) * W / r;
}

// Z mode off the field direction: nothing at or below the upper-hybrid resonance.
float z_oblique(float W, float F, float FN2, float FH, float THETA) {
    const float s = std::sin(THETA);
    const float S2 = s * s;
    const float X = FN2 / (F * F);
    const float y = FH / F;
    const float Y2 = y * y;
    if (Y2 < 1.0f && X <= (1.0f - Y2) / (1.0f - Y2 * S2)) return 0.0f;
    return oblique_core(Branch::Z, W, FN2, FH, THETA, (F + FH) * F);
}

}  // namespace

// Reads its arguments only; sets UG.
void GOSUB(const float& W, const float& F, const float& FN2, const float& FH, const float& THETA, float& UG) {
    UG = 0.0f;
    float t = std::fabs(THETA);
    if (t >= kLongitudinal) return;
    if (t > kOModeLimit) t = kOModeLimit;
    const float tn = std::tan(t);
    const float T = tn * tn;
    const float cs = std::cos(t);
    const float c2 = cs * cs;
    const float X = FN2 / (F * F);
    if (X >= 1.0f) return;
    const float D = 1.0f - X;
    if (D <= 0.0f) return;
    const float Y = FH / F;
    if (Y <= 0.0f) {
        UG = W / std::sqrt(D);
        return;
    }
    const float S = std::sqrt(1.0f + (4.0f * T / (Y * Y * c2)) * (D * D));
    const float a = 2.0f * T / (S + 1.0f);
    const float B = 1.0f + D * a;
    const float np = std::sqrt(B / (a + 1.0f));
    const float C = (X * T / (B * B)) * ((X + 1.0f) / S - 2.0f / (S + 1.0f));
    UG = (1.0f + C) * np * W / std::sqrt(D);
}

// Reads its arguments only; sets UG.
void GXSUB(const float& W, const float& F, const float& FN2, const float& FH, const float& THETA, float& UG) {
    if (FH <= 0.0f) {
        UG = unmagnetised(W, F, FN2);
        return;
    }
    UG = 0.0f;
    if (F <= FH) return;
    if (std::fabs(THETA) >= kLongitudinal) {
        UG = longitudinal(W, F, FN2, FH, Branch::X);
        return;
    }
    UG = oblique_core(Branch::X, W, FN2, FH, THETA, (F - FH) * F);
}

// Reads its arguments only; sets UG.
void GZSUB(const float& W, const float& F, const float& FN2, const float& FH, const float& THETA, float& UG) {
    if (FH <= 0.0f) {
        UG = unmagnetised(W, F, FN2);
        return;
    }
    UG = 0.0f;
    if (F == FH) return;
    if (std::fabs(THETA) >= kLongitudinal) {
        UG = longitudinal(W, F, FN2, FH, Branch::Z);
        return;
    }
    UG = z_oblique(W, F, FN2, FH, THETA);
}

// Reads its arguments only; sets UG.
void GZSUBP(const float& W, const float& F, const float& FN2, const float& FH, const float& THETA, float& UG) {
    if (FH <= 0.0f) {
        UG = unmagnetised(W, F, FN2);
        return;
    }
    UG = 0.0f;
    if (F == FH) return;
    if (std::fabs(THETA) >= kLongitudinal) return;
    UG = z_oblique(W, F, FN2, FH, THETA);
}

// Reads its arguments only; sets UG.
void GOZOSUB(const float& W, const float& F, const float& FN2, const float& FH, const float& THETA, float& UG) {
    if (std::fabs(THETA) >= kLongitudinal) {
        UG = FH <= 0.0f ? unmagnetised(W, F, FN2) : longitudinal(W, F, FN2, FH, Branch::Z);
        return;
    }
    const float X = FN2 / (F * F);
    if (X <= 1.0f) {
        GOSUB(W, F, FN2, FH, THETA, UG);
    } else {
        GZSUB(W, F, FN2, FH, THETA, UG);
    }
}

// Reads nothing; writes the group-index table file for Y = 2 along the field.
void CHECK_GROUP_INDEX() {
    const float Y = 2.0f;
    const float AKB = 0.0f;
    const float W = 0.5f;
    const float FH = 1.0f;
    const float F = FH / Y;
    const float THETA = (90.0f - AKB) / 180.0f * 3.1415927f;
    std::string name = "UG(Y=0.5,AKB=01.0).DAT";
    name.replace(5, 3, fmt("(F3.1)", Y));
    name.replace(13, 4, fmt("(F4.1)", AKB));
    TextFile out;
    if (!out.open(name, TextFile::Mode::Replace)) return;
    out.writef("(4X,A,8X,A,3(10X,A))", "X", "UO", "UX", "UZ", "UOZO");
    auto per_w = [&](float ug) {
        float u = ug / W;
        return u > 9999.0f ? 9999.0f : u;
    };
    float X = 0.0f;
    do {
        const float FN2 = X * (F * F);
        float uo = 0, ux = 0, uz = 0, uozo = 0;
        GOSUB(W, F, FN2, FH, THETA, uo);
        GXSUB(W, F, FN2, FH, THETA, ux);
        GZSUB(W, F, FN2, FH, THETA, uz);
        GOZOSUB(W, F, FN2, FH, THETA, uozo);
        out.writef("(F9.3,4F12.6)", X, per_w(uo), per_w(ux), per_w(uz), per_w(uozo));
        X = X + 0.1f;
        X = anint(1000.0f * X) / 1000.0f;
    } while (X <= Y + 1.0001f);
    out.close();
}

}  // namespace zyr
