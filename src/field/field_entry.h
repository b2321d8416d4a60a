// The one field entry of the profile inversion: field and gradient at a GSM point, with the
// model chosen by FIELD_MODEL ("Mead": image dipole; "T96", "T01", "T89": IGRF plus that
// external model; anything else: IGRF alone).
#pragma once
#include <cstdint>

#include "common/arrays.h"
#include "common/ftext.h"

namespace zyr {

// PSI: dipole tilt (rad); X: GSM position (Earth radii). B: field (nT, GSM);
// DB(i, j) = dB_i/dx_j (nT per Earth radius). Reads FIELD_MODEL, MODEL_PARAMS, KP_INDEX.
void CAL_GMMODEL(double PSI, const Vec<double, 3>& X, Vec<double, 3>& B, Mat<double, 3, 3>& DB);

// The field alone, bit-identical to the B of CAL_GMMODEL at a fraction of its cost (one model
// evaluation instead of sixteen).
void CAL_GMMODEL_FIELD(double PSI, const Vec<double, 3>& X, Vec<double, 3>& B);

// IGRF plus the external model named by MODEL at a GSM point (single precision, nT).
void MAGFD(float X, float Y, float Z, const Vec<float, 10>& PARMOD, float PS, float KP,
           const FText<4>& MODEL, float& BX, float& BY, float& BZ);

// Gradient of MAGFD by one-sided five-point differences with steps of 0.001 Earth radii,
// turned inward-to-outward where a step would reach the unit sphere.
void DMAGFD(float X, float Y, float Z, const Vec<float, 10>& PARMOD, float PS, float KP,
            const FText<4>& MODEL, Mat<double, 3, 3>& DB);

// The external model a keyword selects (nullptr: none, IGRF alone).
using ExternalModel = void (*)(int32_t, const Vec<float, 10>&, float, float, float, float, float&,
                               float&, float&);
ExternalModel external_model_for(const FText<4>& MODEL);

// The T89c parameter column last chosen by MAGFD (0 before the first "T89" evaluation).
int32_t magfd_kp_bin();

}  // namespace zyr
