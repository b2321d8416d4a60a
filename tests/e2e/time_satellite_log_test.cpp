// A whole run of the example sounding: the time block and the satellite block of the run log,
// checked against the field set-up of the same time computed here.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/blocks_run.h"
#include "common/fformat.h"
#include "e2e/example_log.h"
#include "field/recalc.h"
#include "field/rotations.h"
#include "field/sat_frame.h"
#include "support/test_support.h"

namespace zyr {
namespace {

using Lines = std::vector<std::string>;
using test::find_line;
using test::value_at;

TEST(FieldEntryRunLog, TimeAndSatelliteBlocksOfTheExample) {
    const std::string dir = test::run_earlier_example("e2e_time_sat", "T96");
    const Lines log = test::read_lines(dir + "/ZYR_INVERSION.LOG");

    // Time block, right after the output-file line. The example's 12:34:56.789 rounds to :57.
    const int t = find_line(log, "OUTPUT FILE=EXAMPLE.RSI.OUT");
    ASSERT_GE(t, 0);
    ASSERT_GT(int(log.size()), t + 5);
    EXPECT_EQ(log[t + 1], "");
    EXPECT_EQ(log[t + 2], "  NUM_PLASMAGRAM=   1");
    EXPECT_EQ(log[t + 3], "UT TIME: YEAR IDAY MONTH DATE   HH:MM:SS");
    EXPECT_EQ(log[t + 4], "         2005  074    03   15   12 34 57");
    TILT_PI_BLOCK.PI8 = 3.141592653589793;
    double psi8;
    RECALC(2005, 74, 12, 34, 57, psi8);
    EXPECT_EQ(log[t + 5], fmt("(A,E22.16,F9.3,A)", "PSI8=", psi8, psi8 / TILT_PI_BLOCK.PI8 * 180.0, "(Degrees)"));
    // Mid-March, early afternoon UT: the tilt is small and positive.
    EXPECT_GT(psi8, 0.0);
    EXPECT_LT(psi8, 0.1);

    const int s = find_line(log, "SATELLITE POSITION:");
    if (s < 0) GTEST_SKIP() << "no geospace data for the example";
    ASSERT_GT(int(log.size()), s + 10);
    EXPECT_EQ(log[s - 1], "");
    const struct { const char* label; size_t values; size_t width; } rows[] = {
        {"    DISTANCE TO THE EARTH CENTER=", 1, 10}, {"             MAGNETIC LOCAL TIME=", 1, 6},
        {"              COORDINATES IN GEI=", 3, 10}, {"              COORDINATES IN GSM=", 3, 10},
        {"              COORDINATES IN  SM=", 3, 10}, {"              COORDINATES IN MAG=", 3, 10},
        {" GEO-LONGITUDE,LATITUDE(DEGREES)=", 2, 10}, {" MAG-LONGITUDE,LATITUDE(DEGREES)=", 2, 10},
        {"    COSINE OF SATELLITE Z IN GEI=", 3, 10}};
    double v[9][3] = {};
    for (int r = 0; r < 9; ++r) {
        const std::string& line = log[s + 1 + r];
        SCOPED_TRACE(line);
        ASSERT_EQ(line.substr(0, 33), rows[r].label);
        EXPECT_EQ(line.size(), 33 + rows[r].values * rows[r].width);
        for (size_t k = 0; k < rows[r].values; ++k) v[r][k] = value_at(line, 33 + k * rows[r].width, rows[r].width);
    }

    // The same set-up here from the logged GEI position: GSM, SM, MAG, distance and local time.
    SatOrbitBlock& O = SAT_ORBIT_BLOCK;
    for (int i = 1; i <= 3; ++i) {
        O.SAT_GEI(i) = float(v[2][i - 1]);
        O.SATZ_GEI(i) = float(v[8][i - 1]);
    }
    RECALC2();
    SM_MAGLON_MAGLAT(O.SAT_SM(1), O.SAT_SM(2), O.SAT_SM(3), O.RSAT, O.SAT_MAG(1), O.SAT_MAG(2), O.SAT_MAG(3),
                     O.SAT_MLON, O.SAT_MLAT);
    CAL_MLT_SAT();
    const double tol = 3e-6;  // logged to 6 decimals, GEI taken back from the log
    EXPECT_NEAR(v[0][0], O.RSAT, tol);
    EXPECT_NEAR(v[1][0], O.SAT_MLT, 0.005 + 1e-4);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_NEAR(v[3][i - 1], O.SAT_GSM(i), tol);
        EXPECT_NEAR(v[4][i - 1], O.SAT_SM(i), tol);
        EXPECT_NEAR(v[5][i - 1], O.SAT_MAG(i), tol);
    }
    EXPECT_NEAR(v[7][0], O.SAT_MLON, 1e-4);
    EXPECT_NEAR(v[7][1], O.SAT_MLAT, 1e-4);
    // Independent checks: the local time is the SM azimuth from midnight, the latitude that of
    // the MAG position.
    const double mlt = 12.0 + std::atan2(v[4][1], v[4][0]) * 12.0 / M_PI;
    EXPECT_NEAR(v[1][0], mlt, 0.006);
    EXPECT_NEAR(v[7][1], std::asin(v[5][2] / v[0][0]) * 180.0 / M_PI, 1e-4);
    EXPECT_EQ(log[s + 10], "");
}

}  // namespace
}  // namespace zyr
