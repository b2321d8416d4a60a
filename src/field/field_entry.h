// The one field entry of the profile inversion: field and gradient at a GSM point.
#pragma once
#include "common/arrays.h"

namespace zyr {

// PSI: dipole tilt (rad); X: GSM position (Earth radii). B: field (nT, GSM);
// DB(i, j) = dB_i/dx_j (nT per Earth radius).
void CAL_GMMODEL(double PSI, const Vec<double, 3>& X, Vec<double, 3>& B, Mat<double, 3, 3>& DB);

}  // namespace zyr
