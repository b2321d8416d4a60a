// The published IGRF-10 coefficient tables: index k = n(n+1)/2 + m + 1 for degree n, order m
// (k = 1 is degree 0 and holds 0; h(n, 0) is 0).
#pragma once

#include "common/arrays.h"

namespace zyr {

// Main field, nT: column e is the epoch 1960 + 5e (1965..2005). The DGRF columns 1965-1995
// are of degree 10 (indices 67..105 hold 0); 2000 and 2005 are of degree 13.
extern const Mat<float, 105, 9> IGRF_TABLE_G;
extern const Mat<float, 105, 9> IGRF_TABLE_H;
// Predicted secular variation 2005-2010, nT/year, degrees 1..8.
extern const Vec<float, 45> IGRF_SV_G;
extern const Vec<float, 45> IGRF_SV_H;

}  // namespace zyr
