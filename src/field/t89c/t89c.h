// T89c magnetospheric field model (Kp-driven): the parameter table and the field routine
// behind the T89C entry of external_models.h.
#pragma once
#include <cstdint>

#include "common/arrays.h"

namespace zyr {

// T89_PARAM_TABLE(i, b): parameter i (1..30) of Kp bin b (1..7); bin b covers
// Kp in [b - 1.5, b - 0.5).
extern const Mat<float, 30, 7> T89_PARAM_TABLE;

// Field of the T89c current systems and its derivatives with respect to the 30 parameters.
// Given: L load flag (1: the column A is new, derive and keep its constants; otherwise reuse
// them), A(30) the parameter column, V = (X, Y, Z GSM Earth radii, tilt radians).
// Returned: F(3) field (nT, GSM); D(3, 30) D(c, i) = dF(c)/dA(i), zeroed when L = 1 and
// otherwise only partly overwritten. Keeps static state; called by T89C only.
void T89(int32_t L, const Vec<float, 30>& A, const Vec<float, 4>& V, Vec<double, 3>& F,
         Mat<double, 3, 30>& D);

}  // namespace zyr
