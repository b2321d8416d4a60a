// Set-ups of the program's blocks that tests of several folders and the benchmarks share.
// Header only, so that the benchmarks can use it without the tests' support library.
#pragma once
#include <functional>

#include "common/blocks_inversion.h"

namespace zyr::test {

// A ducted path of n points step Earth radii apart, along the field, with the gyrofrequency
// fh_of(distance) kHz. The path's other columns are left as they are.
inline void fill_ducted_path(int n, float step, const std::function<float(float)>& fh_of) {
    auto& path = RAY_PATH_TABLE;
    path.NFL = n;
    for (int i = 1; i <= n; ++i) {
        path.PATH_DIST(i) = step * float(i - 1);
        path.PATH_FH(i) = fh_of(path.PATH_DIST(i));
        path.PATH_RI(i) = 1.5707964f;
    }
}

// The same with a uniform gyrofrequency fh kHz.
inline void fill_ducted_path(int n, float step, float fh) {
    fill_ducted_path(n, step, [fh](float) { return fh; });
}

}  // namespace zyr::test
