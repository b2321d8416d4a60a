// Field-model entry: the image-dipole model, or IGRF plus an external model with a numerical
// gradient.
#include "field/field_entry.h"

#include <cmath>
#include <cstring>

#include "common/blocks_run.h"
#include "common/fortran.h"
#include "field/external_models.h"
#include "field/igrf.h"
#include "field/image_dipole.h"

namespace zyr {

namespace {

// The T89c column of the last "T89" evaluation; every external model is handed it.
int32_t KP_BIN = 0;

// Kp to the T89c column, round(Kp) + 1. The table has 7 columns (Kp 0 to 6 and above): a Kp
// outside (-0.5, 6.5), or not a number, is held to the nearest column instead of reading
// outside the table.
int32_t t89_kp_bin(float KP) {
    if (!(KP > -0.5f)) return 1;
    if (KP >= 6.5f) return 7;
    return nint(KP) + 1;
}

bool is_mead(const FText<4>& model) { return std::memcmp(model.c, "Mead", 4) == 0; }

}  // namespace

int32_t magfd_kp_bin() { return KP_BIN; }

// Reads the keyword: trailing blanks do not count, anything else (case, a leading blank, a NUL)
// does.
ExternalModel external_model_for(const FText<4>& MODEL) {
    if (MODEL == "T96") return &T96_01;
    if (MODEL == "T01") return &T01_01;
    if (MODEL == "T89") return &T89C;
    return nullptr;
}

// Reads the keyword, PARMOD, PS, KP and the IGRF set-up; sets BX, BY, BZ (and KP_BIN for "T89").
void MAGFD(float X, float Y, float Z, const Vec<float, 10>& PARMOD, float PS, float KP,
           const FText<4>& MODEL, float& BX, float& BY, float& BZ) {
    const ExternalModel model = external_model_for(MODEL);
    if (model == &T89C) KP_BIN = t89_kp_bin(KP);
    if (model) {
        model(KP_BIN, PARMOD, PS, X, Y, Z, BX, BY, BZ);
    } else {
        BX = 0.0f;
        BY = 0.0f;
        BZ = 0.0f;
    }
    float HX, HY, HZ;
    IGRF_GSM(X, Y, Z, HX, HY, HZ);
    BX = HX + BX;
    BY = HY + BY;
    BZ = HZ + BZ;
}

namespace {

// DMAGFD with the field at the point itself already known (B0): the first sample of every
// column is that field, so the full entry saves one of its sixteen evaluations.
void dmagfd_from(float X, float Y, float Z, const Vec<float, 10>& PARMOD, float PS, float KP,
                 const FText<4>& MODEL, const float B0[3], Mat<double, 3, 3>& DB) {
    // Sample outward wherever the first step would reach the unit sphere (inside the Earth
    // the external models are not meant to be evaluated).
    const float H0 = 0.001f;
    float H[3] = {H0, H0, H0};
    if (std::sqrt((X + H0) * (X + H0) + Y * Y + Z * Z) <= 1.0f) H[0] = -H0;
    if (std::sqrt(X * X + (Y + H0) * (Y + H0) + Z * Z) <= 1.0f) H[1] = -H0;
    if (std::sqrt(X * X + Y * Y + (Z + H0) * (Z + H0)) <= 1.0f) H[2] = -H0;

    for (int j = 1; j <= 3; ++j) {
        float BS[3][5];
        float P[3] = {X, Y, Z};
        for (int c = 0; c < 3; ++c) BS[c][0] = B0[c];
        for (int i = 1; i < 5; ++i) {
            // Abscissae accumulated step by step, as the samples were always taken.
            P[j - 1] = P[j - 1] + H[j - 1];
            MAGFD(P[0], P[1], P[2], PARMOD, PS, KP, MODEL, BS[0][i], BS[1][i], BS[2][i]);
        }
        const double D = 12.0 * double(H[j - 1]);
        for (int c = 1; c <= 3; ++c) {
            const float* b = BS[c - 1];
            DB(c, j) = (-25.0 * double(b[0]) + 48.0 * double(b[1]) - 36.0 * double(b[2]) +
                        16.0 * double(b[3]) - 3.0 * double(b[4])) /
                       D;
        }
    }
}

}  // namespace

// Reads what MAGFD reads; sets DB(i, j) = dB_i/dx_j, nT per Earth radius.
void DMAGFD(float X, float Y, float Z, const Vec<float, 10>& PARMOD, float PS, float KP,
            const FText<4>& MODEL, Mat<double, 3, 3>& DB) {
    float B0[3];
    MAGFD(X, Y, Z, PARMOD, PS, KP, MODEL, B0[0], B0[1], B0[2]);
    dmagfd_from(X, Y, Z, PARMOD, PS, KP, MODEL, B0, DB);
}

// Reads FIELD_MODEL, MODEL_PARAMS, KP_INDEX and the per-date set-up; sets B and DB.
void CAL_GMMODEL(double PSI, const Vec<double, 3>& X, Vec<double, 3>& B, Mat<double, 3, 3>& DB) {
    const FText<4>& MODEL = RUN_FILES_BLOCK.FIELD_MODEL;
    if (is_mead(MODEL)) {
        image_dipole_model(PSI, X, B, DB);
        return;
    }
    const float psi = float(PSI);
    const float x = float(X(1)), y = float(X(2)), z = float(X(3));
    const RunControlBlock& R = RUN_CONTROL_BLOCK;
    float bx, by, bz;
    MAGFD(x, y, z, R.MODEL_PARAMS, psi, R.KP_INDEX, MODEL, bx, by, bz);
    B(1) = bx;
    B(2) = by;
    B(3) = bz;
    const float B0[3] = {bx, by, bz};
    dmagfd_from(x, y, z, R.MODEL_PARAMS, psi, R.KP_INDEX, MODEL, B0, DB);
}

// Reads what CAL_GMMODEL reads; sets B only.
void CAL_GMMODEL_FIELD(double PSI, const Vec<double, 3>& X, Vec<double, 3>& B) {
    const FText<4>& MODEL = RUN_FILES_BLOCK.FIELD_MODEL;
    if (is_mead(MODEL)) {
        image_dipole_field(PSI, X, B);
        return;
    }
    const RunControlBlock& R = RUN_CONTROL_BLOCK;
    float bx, by, bz;
    MAGFD(float(X(1)), float(X(2)), float(X(3)), R.MODEL_PARAMS, float(PSI), R.KP_INDEX, MODEL,
          bx, by, bz);
    B(1) = bx;
    B(2) = by;
    B(3) = bz;
}

}  // namespace zyr
