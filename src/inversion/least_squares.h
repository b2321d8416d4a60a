// Least-squares solution of the profile coefficients and the checks of a solved profile.
#pragma once
#include <cstdint>

#include "common/arrays.h"

namespace zyr {

// The normal matrix of the coefficient fit: rows and columns 1..N, right-hand side in N + 1.
using NormalMatrix = Mat<float, 10, 11>;

// Given: C, the N x N system with its right-hand side in column N + 1 (overwritten); RSV.
// Returned: AV(1..N), the solution by Gauss-Jordan elimination with full pivoting, and
// RMV = RSV - sum AV. A singular system gives AV(1) = 0 and RMV = 0 (AV(2..N) untouched).
void EQUTN(NormalMatrix& C, int32_t N, Vec<float, 10>& AV, float RSV, float& RMV);

}  // namespace zyr
