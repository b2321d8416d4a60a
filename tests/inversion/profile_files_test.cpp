// Stand-alone routines that read or write files in the current folder.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "common/blocks_inversion.h"
#include "common/blocks_run.h"
#include "common/fformat.h"
#include "inversion/group_index.h"
#include "inversion/profile_model.h"
#include "support/test_support.h"

namespace zyr {
namespace {

namespace fs = std::filesystem;

// Runs a test in a fresh folder and returns to the previous one afterwards.
struct InTempDir {
    fs::path old = fs::current_path();
    std::string dir = test::make_temp_dir("numerics");
    InTempDir() { fs::current_path(dir); }
    ~InTempDir() { fs::current_path(old); fs::remove_all(dir); }
};

std::string profile_row(float r, float f) {
    return fmt("(11F8.3,3F9.3,F10.3)", r, 0.5f, f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f,
               10.0f, f, 123.0f);
}

// Clears the model and the valley (bottom at 0.1 RE, 20 kHz) and returns a "TEMP.PRO" text:
// its header (ncoef, FVM, FEND = 100, RS = 0, RM = 1) and rows of R - RM = x1 t + x2 t^2 from
// 21 kHz up in steps of step.
constexpr float kRm = 1.0f, kX1 = -0.6f, kX2 = -0.3f;
std::string two_term_profile_text(int ncoef, float step) {
    PROFILE_MODEL_BLOCK = {};
    VALLEY_BLOCK = {};
    VALLEY_BLOCK.HALF_WIDTH1 = 0.1f;
    VALLEY_BLOCK.FVM = 20.0f;
    const float fend = 100.0f;
    std::string text = fmt("(I4,4F12.6)", ncoef, 20.0f, fend, 0.0f, kRm) + "\n";
    for (float f = 21.0f; f < 100.0f; f += step) {
        const float t = std::log(f / fend) / std::log(20.0f / fend);
        text += profile_row(kRm + kX1 * t + kX2 * t * t, f) + "\n";
    }
    return text;
}

TEST(GroupIndexTable, WritesThirtyOneRowsAlongTheField) {
    InTempDir tmp;
    CHECK_GROUP_INDEX();
    const auto lines = test::read_lines("UG(Y=2.0,AKB= 0.0).DAT");
    ASSERT_EQ(lines.size(), 32u);
    EXPECT_EQ(lines[0], "    X        UO          UX          UZ          UOZO");
    // X = 0: no O mode along the field, no X mode below fH, Z and joined index 1.
    EXPECT_EQ(lines[1], "    0.000    0.000000    0.000000    1.000000    1.000000");
    EXPECT_EQ(lines[11].substr(0, 9), "    1.000");
    // X = 3 = 1 + Y is the Z cut-off.
    EXPECT_EQ(lines[31], "    3.000    0.000000    0.000000    0.000000    0.000000");
}

TEST(TabulatedProfileFit, RecoversPowerSeriesUnderEndConstraint) {
    InTempDir tmp;
    // R - RM = x1 t + x2 t^2 with x1 + x2 = HALF_WIDTH1 - RM.
    const float rm = kRm;
    std::string text = two_term_profile_text(12, 2.5f);
    text += profile_row(0.05f, 20.0f) + "\n";  // inside the valley: skipped
    test::write_file("TEMP.PRO", text);

    PROFILE_MODEL_BLOCK.NCOEF = 2;  // overwritten by the header
    FIT_PROFILE();
    const ProfileModelBlock& p = PROFILE_MODEL_BLOCK;
    EXPECT_EQ(p.NCOEF, 9);  // a header count above 9 is lowered
    EXPECT_EQ(p.RM, rm);
    EXPECT_EQ(p.RS, 0.1f);
    float sum = 0;
    for (int i = 1; i <= 9; ++i) sum += p.A(i);
    EXPECT_NEAR(sum, p.RS - p.RM, 1e-4f);
    // The listing: 6 records of sums, a blank, 10 rows, a blank, the solution.
    const auto lines = test::read_lines("TEMP.TMP");
    EXPECT_EQ(lines.size(), 19u);
    EXPECT_EQ(lines[6], "");
    EXPECT_EQ(lines[17], "");
    // Rows of nine unknowns, the multiplier and the right-hand side; the last row is the
    // constraint: ones, no multiplier, HALF_WIDTH1 - RM.
    EXPECT_EQ(lines[7].size(), 99u);
    std::string border;
    for (int i = 0; i < 9; ++i) border += "    1.000";
    EXPECT_EQ(lines[16], border + "    0.000   -0.900");
    EXPECT_EQ(lines[18].size(), 81u);  // X(1..9)
}

TEST(TabulatedProfileFit, TwoTermsRecoveredAndMissingFileLeavesModel) {
    {
        InTempDir tmp;
        const float x1 = kX1, x2 = kX2;
        test::write_file("TEMP.PRO", two_term_profile_text(2, 1.5f));
        FIT_PROFILE();
        EXPECT_NEAR(PROFILE_MODEL_BLOCK.A(1), x1, 5e-3f);
        EXPECT_NEAR(PROFILE_MODEL_BLOCK.A(2), x2, 5e-3f);
    }
    {
        InTempDir tmp;  // no TEMP.PRO: an empty one is made and nothing is fitted
        PROFILE_MODEL_BLOCK = {};
        PROFILE_MODEL_BLOCK.A(1) = 7.0f;
        FIT_PROFILE();
        EXPECT_EQ(PROFILE_MODEL_BLOCK.A(1), 7.0f);
        EXPECT_FALSE(test::exists("TEMP.TMP"));
    }
    PROFILE_MODEL_BLOCK = {};
    VALLEY_BLOCK = {};
}

TEST(SmoothProfile, ReadsShellAndLatitudeFromProfileFile) {
    InTempDir tmp;
    RUN_CONTROL_BLOCK = {};
    SAT_ORBIT_BLOCK = {};
    RUN_CONTROL_BLOCK.INPUT_FILE = "S1";
    test::write_file("S1.PRO", "   4.500  61.900\n" + profile_row(0.2f, 50.0f) + "\nnot a row\n" +
                                   profile_row(0.3f, 60.0f) + "\n");
    SMOOTH_PROFILE();
    EXPECT_EQ(RUN_CONTROL_BLOCK.OUT_FILE.trimmed(), "S1.PRO");
    EXPECT_FLOAT_EQ(SAT_ORBIT_BLOCK.LSHELL, 4.5f);
    EXPECT_FLOAT_EQ(SAT_ORBIT_BLOCK.INV_LAT, 61.9f);
    RUN_CONTROL_BLOCK = {};
    SAT_ORBIT_BLOCK = {};
}

}  // namespace
}  // namespace zyr
