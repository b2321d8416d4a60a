// Set-ups of the program's blocks that tests of several folders and the benchmarks share.
// Header only, so that the benchmarks can use it without the tests' support library.
#pragma once
#include <cmath>
#include <functional>

#include "common/blocks_inversion.h"
#include "common/blocks_run.h"
#include "field/rotations.h"
#include "field/sat_frame.h"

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

// The satellite at a GSM point, with its SM and magnetic coordinates and distance as the driver
// works them out; the field set-up (RECALC) of the time must be done.
inline void set_satellite_gsm(float x, float y, float z) {
    auto& so = SAT_ORBIT_BLOCK;
    so.SAT_GSM(1) = x;
    so.SAT_GSM(2) = y;
    so.SAT_GSM(3) = z;
    SMGSM(so.SAT_SM(1), so.SAT_SM(2), so.SAT_SM(3), so.SAT_GSM(1), so.SAT_GSM(2), so.SAT_GSM(3), -1);
    so.RSAT = std::sqrt(x * x + y * y + z * z);
    SM_MAGLON_MAGLAT(so.SAT_SM(1), so.SAT_SM(2), so.SAT_SM(3), so.RSAT, so.SAT_MAG(1), so.SAT_MAG(2),
                     so.SAT_MAG(3), so.SAT_MLON, so.SAT_MLAT);
}

}  // namespace zyr::test
