// Least-squares solution of the profile coefficients and the checks of a solved profile.
#pragma once
#include <cstdint>

#include "common/arrays.h"

namespace zyr {

// The normal matrix of the coefficient fit: rows and columns 1..N, right-hand side in N + 1.
using NormalMatrix = Mat<float, 10, 11>;

// Reads NCOEF, FQ, the mode windows, RO/RX/RZ, PCO_V/PCX_V/PCZ_V and DPO/DPX/DPZ; sets C, the
// normal equations of the used points (O, then X, then Z) with the right-hand side in column
// NCOEF + 1.
void ESTAB(NormalMatrix& C);

// Given: C, the N x N system with its right-hand side in column N + 1 (overwritten); RSV.
// Returned: AV(1..N), the solution by Gauss-Jordan elimination with full pivoting, and
// RMV = RSV - sum AV. A singular system gives AV(1) = 0 and RMV = 0 (AV(2..N) untouched).
void EQUTN(NormalMatrix& C, int32_t N, Vec<float, 10>& AV, float RSV, float& RMV);

// Reads NCOEF and A; returns ROOT, the number of turning points of the profile distance on
// the band by a Sturm sequence of ds/dt (0 < t <= 1).
void CHECKH(int32_t& ROOT);

// Read NCOEF, A, FQ and the mode's window (and DUCT_MODE for the O mode); set PPO / PPX / PPZ,
// the model virtual ranges of the slots inside the window.
void RECAL_PPO();
void RECAL_PPX();
void RECAL_PPZ();

// Reads FQ, the windows, the measured, model and valley ranges; sets ERR_PER_POINT, the mean
// absolute residual of the used points (0 when there is none).
void CAL_ERR_PER_POINT();

// Given: series band FS..FM (kHz), N coefficients AV, a new start frequency FNEW (kHz).
// Returned: ANEW(1..N), the same profile (same distance at FM) as a series on FNEW..FM.
// Double precision inside.
void EXTEND_PROFILE(const float& FS, const float& FM, const int32_t& N, const Vec<float, 10>& AV,
                    const float& FNEW, Vec<float, 10>& ANEW);

}  // namespace zyr
