// A whole run of the example sounding in the image-dipole field: the geometry and resonance
// blocks of the run log for both traces, and the field-line listing files.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "e2e/example_log.h"
#include "support/test_support.h"

namespace zyr {
namespace {

using Lines = std::vector<std::string>;
using test::find_line;
using test::value_at;

TEST(PathLog, GeometryAndResonanceBlocksOfBothTraces) {
    const std::string dir = test::run_earlier_example("e2e_path", "Mead");
    const Lines log = test::read_lines(dir + "/ZYR_INVERSION.LOG");
    if (find_line(log, "SATELLITE POSITION:") < 0) GTEST_SKIP() << "no geospace data for the example";

    // The example's satellite lies north of the magnetic equator.
    const char* modes[] = {"PROCESSING MODE=5 (PARALLEL-DUCT)", "PROCESSING MODE=5 (UNTIPARALLEL-DUCT)"};
    const char* angles[] = {"RAY-FIELD ANGLE(Radians,Degrees)=   0.000000   0.000",
                            "RAY-FIELD ANGLE(Radians,Degrees)=   3.141593 180.000"};
    const char* rm_max[] = {"                          RM_MAX=   1.529000",
                            "                          RM_MAX=   2.306000"};  // last ranges
    int at = 0;
    for (int t = 0; t < 2; ++t) {
        SCOPED_TRACE(t + 1);
        at = find_line(log, "INVERSION STARTED FOR TRACE #" + std::to_string(t + 1), at);
        ASSERT_GE(at, 0);
        ASSERT_GE(int(log.size()), at + 22);
        const Lines g(log.begin() + at + 1, log.begin() + at + 22);
        EXPECT_EQ(g[0], "");
        EXPECT_EQ(g[1], "AFTER SPECIFICATION:");  // the block's heading in the log, as readers expect it
        EXPECT_EQ(g[2].substr(0, 9), " L SHELL=");
        EXPECT_EQ(g[2].size(), 18u);
        const double lshell = value_at(g[2], 9, 9);
        EXPECT_GT(lshell, 2.99);  // beyond the satellite's own distance
        EXPECT_LT(lshell, 6.0);
        EXPECT_EQ(g[3], modes[t]);
        EXPECT_EQ(g[4], "    RAY AZIMUTH,ELEVATION IN SAT=   0.000000   0.000000(Degree)");
        EXPECT_EQ(g[5].substr(0, 33), "  DIRECTION COSINE OF RAY IN GSM=");
        EXPECT_EQ(g[6].substr(0, 33), "   ANGLE WITH GSM-AXIS (Degrees)=");
        EXPECT_EQ(g[7].substr(0, 33), "DIRECTION COSINE OF FIELD IN GSM=");
        EXPECT_EQ(g[8].substr(0, 33), "   ANGLE WITH GSM-AXIS (Degrees)=");
        // The ray leaves along the nadir: its cosines are those of -SAT_GSM/|SAT_GSM|.
        const double nadir[] = {-1.354330 / 2.998646, -2.263000 / 2.998646, -1.427059 / 2.998646};
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(value_at(g[5], 33 + 11 * k, 11), nadir[k], 2e-6);
        EXPECT_EQ(g[9], angles[t]);
        EXPECT_EQ(g[10].substr(0, 33), "             GYRO-FREQUENCY(kHz)=");
        const double fh = value_at(g[10], 33, 11);
        EXPECT_EQ(g[11], "     DIP ANGLE (Radians,Degrees)=   1.570796  90.000");
        EXPECT_EQ(g[12].substr(0, 33), "  Z/O/X STARTING FREQUENCY (kHz)=");
        const double fz = value_at(g[12], 33, 11), fn = value_at(g[12], 44, 11), fx = value_at(g[12], 55, 11);
        // Both traces use the first trace's start, a little below its first echo at 58 kHz.
        EXPECT_NEAR(fx, std::exp(0.995 * std::log(58.0)), 1e-4);
        EXPECT_NEAR(fx - fz, fh, 2e-6);
        EXPECT_NEAR(fn * fn, fx * fz, 1e-3);
        EXPECT_EQ(g[13], rm_max[t]);
        EXPECT_EQ(g[14], "            fH CORRECTION FACTOR=   1.000000");
        EXPECT_EQ(g[15], "");
        EXPECT_EQ(g[16], "RESONANCE: RES_FZ   RES_FN   RES_FT   RES_FX");
        EXPECT_EQ(g[17].size(), 45u);
        EXPECT_NEAR(value_at(g[17], 9, 9), fz, 1e-3);
        EXPECT_NEAR(value_at(g[17], 18, 9), fn, 1e-3);
        EXPECT_NEAR(value_at(g[17], 27, 9), std::sqrt(fn * fn + fh * fh), 2e-3);
        EXPECT_NEAR(value_at(g[17], 36, 9), fx, 1e-3);
        EXPECT_EQ(g[18], "           RES_FH(N)");
        // Harmonics up to the first above fx: fH and 2 fH.
        EXPECT_NEAR(value_at(g[19], 5, 8), fh, 1e-3);
        EXPECT_NEAR(value_at(g[19], 13, 8), 2 * fh, 1e-3);
        EXPECT_EQ(g[19].substr(21), "   0.000   0.000   0.000");
        EXPECT_EQ(g[20], "        0.000   0.000   0.000   0.000   0.000");
        at += 1;
    }
    for (const char* f : {"FIELD_LINE_1.DAT", "FIELD_LINE_2.DAT", "EXAMPLE.RSI.FDL", "fHRI_RAY(PARALLEL).DAT",
                          "fHRI_RAY(UNTIPARALLEL).DAT"})
        EXPECT_FALSE(test::read_file(dir + "/" + f).empty()) << f;
}

}  // namespace
}  // namespace zyr
