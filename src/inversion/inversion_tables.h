// Numerical tables of the inversion, fixed at start.
#pragma once

#include "common/arrays.h"

namespace zyr {

// 16-point Gauss-Legendre rule on [0, 1], ascending nodes; the weights sum to 1.
extern const Vec<float, 16> GL16_NODES;
extern const Vec<float, 16> GL16_WEIGHTS;
extern const Vec<float, 16> GL16_NODES_SQ;

// (N, m): coefficient m of the polynomial d/du[u T*_(N-1)(u)], highest power first; T*_n is
// the shifted Chebyshev polynomial T_n(2u - 1).
extern const Mat<float, 10, 10> CHEB_DERIV_TABLE;

// (r, m): coefficient of u^(r-1) in T*_(m-1)(u).
extern const Mat<float, 10, 10> CHEB_TO_POWER;

// (k, c), n = c - 1: u^n = 2^-(2n-1) sum_k entry(k + 1, c) T*_k(u) for n >= 1, with entry(1, c)
// = binomial(2n, n)/2; u^0 = T*_0.
extern const Mat<float, 10, 10> POWER_TO_CHEB;

}  // namespace zyr
