// T01_01 external field model: coefficient tables, physical invariants of every module and of
// the total, continuity across the boundary layer and the current-layer edges, north-south
// symmetry, the range notice, and the guards against bad input.
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <unistd.h>
#include <vector>

#include "common/fformat.h"
#include "field/external_models.h"
#include "field/t01/t01_internal.h"
#include "support/test_support.h"

namespace zyr {
namespace {

using namespace zyr::t01;

// ---------------------------------------------------------------------------------------------
// Coefficient tables

// Correctly rounded sum (to the precision that matters here) of a table's stored doubles.
template <int N>
double exact_sum(const Vec<double, N>& v) {
    double s = 0.0, c = 0.0;
    for (int i = 1; i <= N; ++i) {
        const double t = s + v(i);
        c += std::fabs(s) >= std::fabs(v(i)) ? (s - t) + v(i) : (v(i) - t) + s;
        s = t;
    }
    return s + c;
}

// A coefficient table, its element count and the reference sum its stored values must reproduce.
struct TableInfo {
    const char* file;  // data file of the published model's values
    // First element of the table, read as a plain 0-based array.
    const double* data;
    int count;
    double sum;  // sum of the float-rounded values widened to double
};

// Takes the count from the Vec's size, so a table can never be listed with the wrong length.
template <int N>
TableInfo info(const char* file, const Vec<double, N>& v, double sum) {
    return {file, v.data(), N, sum};
}

// The thirteen tables checked entry by entry, in the same order as the counts in the test below.
std::vector<TableInfo> partial_tables() {
    return {
        info("T01_SHLCAR3X3_01", SHLCAR3X3_COEFFS, -319.07307702302933),
        info("T01_TAIL1_SHIELD", TAIL_SHIELD_1, 117.40520892711356),
        info("T01_TAIL2_SHIELD", TAIL_SHIELD_2, -33356.429597854614),
        info("T01_CONE_R1M1", CONE_R1M1, 39.903940474614501),
        info("T01_CONE_R1M2", CONE_R1M2, -117.44420414697379),
        info("T01_CONE_R2M1", CONE_R2M1, 30.477061015553772),
        info("T01_CONE_R2M2", CONE_R2M2, -187.89500412866164),
        info("T01_BIRKSHL_R1M1", BIRKSHL_R1M1, 341.6484515145421),
        info("T01_BIRKSHL_R1M2", BIRKSHL_R1M2, -841.63621713221073),
        info("T01_BIRKSHL_R2M1", BIRKSHL_R2M1, 414.96718304976821),
        info("T01_BIRKSHL_R2M2", BIRKSHL_R2M2, -114.77168358117342),
        info("T01_RCSHIELD_SYMMETRIC", RCSHIELD_SYMMETRIC, 109.20648346468806),
        info("T01_RCSHIELD_PARTIAL", RCSHIELD_PARTIAL, -278.24836274422705),
    };
}

// Each table must have its expected count, hold only values that are floats widened to double, and
// sum to its reference value.
TEST(T01Tables, PartlyQuotedTablesHaveTheirCountsAndSums) {
    const int counts[] = {50, 60, 60, 31, 31, 31, 31, 86, 86, 86, 86, 86, 86};
    const auto tables = partial_tables();
    // The two lists must have the same length, 13, or the index pairing below would be wrong.
    ASSERT_EQ(tables.size(), std::size(counts));
    for (size_t t = 0; t < tables.size(); ++t) {
        SCOPED_TRACE(tables[t].file);
        EXPECT_EQ(tables[t].count, counts[t]);
        double s = 0.0, c = 0.0;
        for (int i = 0; i < tables[t].count; ++i) {
            const double v = tables[t].data[i];
            // Widening a float and narrowing back is exact, so a value that came from a double
            // literal would fail this round trip.
            EXPECT_EQ(v, double(float(v))) << "entry " << i + 1 << " is not a widened float";
            // Compensated summation: c gathers the low bits each addition loses; e.g. s = 1e16 and
            // v = 1 give u = 1e16, and c gains (1e16 - 1e16) + 1 = 1.
            const double u = s + v;
            c += std::fabs(s) >= std::fabs(v) ? (s - u) + v : (v - u) + s;
            s = u;
        }
        // s + c is correct to well under 1e-9 for these sums, whose magnitudes reach about 33356.
        EXPECT_NEAR(s + c, tables[t].sum, 1e-9);
    }
}

// Every entry against the published values, rounded to float.
TEST(T01Tables, PartlyQuotedTablesEqualThePublishedValues) {
    // Reads the published values from the test data files and compares every stored entry with the
    // value parsed as a float.
    for (const TableInfo& t : partial_tables()) {
        SCOPED_TRACE(t.file);
        std::ifstream in(std::string(ZYR_TEST_DATA_DIR) + "/models/" + t.file + ".txt");
        ASSERT_TRUE(in) << "cannot open " << t.file;
        std::string line;
        std::getline(in, line);
        // The first line must name the table and its count, e.g. "# T01_CONE_R1M1: 31 values".
        EXPECT_EQ(line, "# " + std::string(t.file) + ": " + std::to_string(t.count) + " values");
        int n = 0;
        while (std::getline(in, line)) {
            // Blank lines, including those holding only a carriage return, are skipped and not
            // counted.
            if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
            ++n;
            // Stops the test before an extra line could read past the end of the table.
            ASSERT_LE(n, t.count);
            // strtof rounds the published decimal to float; widened to double it must equal the
            // stored entry exactly.
            EXPECT_EQ(t.data[n - 1], double(std::strtof(line.c_str(), nullptr))) << "entry " << n;
        }
        // The file must hold exactly as many values as the table.
        EXPECT_EQ(n, t.count);
    }
}

// One published entry of a table, its 1-based index and value.
struct Quoted {
    const char* table;
    const double* data;
    int index;
    float value;  // the quoted decimal, as a single-precision literal
};

// Exact comparison of a selection of entries in each table with the published decimals typed as
// float literals.
TEST(T01Tables, QuotedEntriesOfThePartlyQuotedTables) {
    const Quoted quoted[] = {
        {"SHLCAR3X3_COEFFS", SHLCAR3X3_COEFFS.data(), 1, -901.2327f},
        {"SHLCAR3X3_COEFFS", SHLCAR3X3_COEFFS.data(), 2, 895.80115f},
        {"SHLCAR3X3_COEFFS", SHLCAR3X3_COEFFS.data(), 19, -150.48747f},
        {"SHLCAR3X3_COEFFS", SHLCAR3X3_COEFFS.data(), 20, 2.6693385f},
        {"SHLCAR3X3_COEFFS", SHLCAR3X3_COEFFS.data(), 37, 9.620648f},
        {"SHLCAR3X3_COEFFS", SHLCAR3X3_COEFFS.data(), 38, 6.082015f},
        {"SHLCAR3X3_COEFFS", SHLCAR3X3_COEFFS.data(), 39, 27.752163f},
        {"SHLCAR3X3_COEFFS", SHLCAR3X3_COEFFS.data(), 40, 12.441996f},
        {"SHLCAR3X3_COEFFS", SHLCAR3X3_COEFFS.data(), 41, 5.1222267f},
        {"SHLCAR3X3_COEFFS", SHLCAR3X3_COEFFS.data(), 42, 6.9820395f},
        {"SHLCAR3X3_COEFFS", SHLCAR3X3_COEFFS.data(), 43, 20.121496f},
        {"SHLCAR3X3_COEFFS", SHLCAR3X3_COEFFS.data(), 44, 6.1509733f},
        {"SHLCAR3X3_COEFFS", SHLCAR3X3_COEFFS.data(), 45, 4.6636395f},
        {"SHLCAR3X3_COEFFS", SHLCAR3X3_COEFFS.data(), 46, 15.733196f},
        {"SHLCAR3X3_COEFFS", SHLCAR3X3_COEFFS.data(), 47, 2.303505f},
        {"SHLCAR3X3_COEFFS", SHLCAR3X3_COEFFS.data(), 48, 5.8405113f},
        {"SHLCAR3X3_COEFFS", SHLCAR3X3_COEFFS.data(), 49, 0.08385953f},
        {"SHLCAR3X3_COEFFS", SHLCAR3X3_COEFFS.data(), 50, 0.3477845f},
        {"TAIL_SHIELD_1", TAIL_SHIELD_1.data(), 1, -25.458698f},
        {"TAIL_SHIELD_1", TAIL_SHIELD_1.data(), 2, 57.35899f},
        {"TAIL_SHIELD_1", TAIL_SHIELD_1.data(), 3, 317.5502f},
        {"TAIL_SHIELD_1", TAIL_SHIELD_1.data(), 51, 11.75674f},
        {"TAIL_SHIELD_1", TAIL_SHIELD_1.data(), 52, 13.604973f},
        {"TAIL_SHIELD_1", TAIL_SHIELD_1.data(), 53, 4.691927f},
        {"TAIL_SHIELD_1", TAIL_SHIELD_1.data(), 54, 18.209236f},
        {"TAIL_SHIELD_1", TAIL_SHIELD_1.data(), 55, 27.590448f},
        {"TAIL_SHIELD_1", TAIL_SHIELD_1.data(), 56, 6.6774254f},
        {"TAIL_SHIELD_1", TAIL_SHIELD_1.data(), 57, 1.3982834f},
        {"TAIL_SHIELD_1", TAIL_SHIELD_1.data(), 58, 2.839006f},
        {"TAIL_SHIELD_1", TAIL_SHIELD_1.data(), 59, 31.248177f},
        {"TAIL_SHIELD_1", TAIL_SHIELD_1.data(), 60, 24.535772f},
        {"TAIL_SHIELD_2", TAIL_SHIELD_2.data(), 1, -287187.2f},
        {"TAIL_SHIELD_2", TAIL_SHIELD_2.data(), 2, 4970.499f},
        {"TAIL_SHIELD_2", TAIL_SHIELD_2.data(), 3, 410490.2f},
        {"TAIL_SHIELD_2", TAIL_SHIELD_2.data(), 51, 14.755679f},
        {"TAIL_SHIELD_2", TAIL_SHIELD_2.data(), 52, 20.756382f},
        {"TAIL_SHIELD_2", TAIL_SHIELD_2.data(), 53, 59.786015f},
        {"TAIL_SHIELD_2", TAIL_SHIELD_2.data(), 54, 16.864315f},
        {"TAIL_SHIELD_2", TAIL_SHIELD_2.data(), 55, 32.584824f},
        {"TAIL_SHIELD_2", TAIL_SHIELD_2.data(), 56, 23.694729f},
        {"TAIL_SHIELD_2", TAIL_SHIELD_2.data(), 57, 17.249779f},
        {"TAIL_SHIELD_2", TAIL_SHIELD_2.data(), 58, 13.649027f},
        {"TAIL_SHIELD_2", TAIL_SHIELD_2.data(), 59, 68.40989f},
        {"TAIL_SHIELD_2", TAIL_SHIELD_2.data(), 60, 11.678282f},
        {"CONE_R1M1", CONE_R1M1.data(), 1, 0.16180684f},
        {"CONE_R1M1", CONE_R1M1.data(), 2, -0.17979576f},
        {"CONE_R1M1", CONE_R1M1.data(), 3, 2.9996424f},
        {"CONE_R1M1", CONE_R1M1.data(), 31, 0.7113545f},
        {"CONE_R1M2", CONE_R1M2.data(), 1, 0.7058027f},
        {"CONE_R1M2", CONE_R1M2.data(), 2, -0.28459385f},
        {"CONE_R1M2", CONE_R1M2.data(), 3, 5.7154713f},
        {"CONE_R1M2", CONE_R1M2.data(), 31, 0.5567714f},
        {"CONE_R2M1", CONE_R2M1.data(), 1, 0.1278764f},
        {"CONE_R2M1", CONE_R2M1.data(), 2, -0.23200342f},
        {"CONE_R2M1", CONE_R2M1.data(), 3, 1.8056233f},
        {"CONE_R2M1", CONE_R2M1.data(), 31, 0.886788f},
        {"CONE_R2M2", CONE_R2M2.data(), 1, 0.40360153f},
        {"CONE_R2M2", CONE_R2M2.data(), 2, -0.3302974f},
        {"CONE_R2M2", CONE_R2M2.data(), 3, 2.827731f},
        {"CONE_R2M2", CONE_R2M2.data(), 31, 0.72479975f},
        {"BIRKSHL_R1M1", BIRKSHL_R1M1.data(), 1, 46488.848f},
        {"BIRKSHL_R1M1", BIRKSHL_R1M1.data(), 2, -15541.952f},
        {"BIRKSHL_R1M1", BIRKSHL_R1M1.data(), 73, 59.41538f},
        {"BIRKSHL_R1M1", BIRKSHL_R1M1.data(), 74, 41.188923f},
        {"BIRKSHL_R1M1", BIRKSHL_R1M1.data(), 75, 80.861015f},
        {"BIRKSHL_R1M1", BIRKSHL_R1M1.data(), 76, 3.0668094f},
        {"BIRKSHL_R1M1", BIRKSHL_R1M1.data(), 77, 7.8935237f},
        {"BIRKSHL_R1M1", BIRKSHL_R1M1.data(), 78, 30.56212f},
        {"BIRKSHL_R1M1", BIRKSHL_R1M1.data(), 79, 10.36861f},
        {"BIRKSHL_R1M1", BIRKSHL_R1M1.data(), 80, 8.222336f},
        {"BIRKSHL_R1M1", BIRKSHL_R1M1.data(), 81, 19.975756f},
        {"BIRKSHL_R1M1", BIRKSHL_R1M1.data(), 82, 2.0501485f},
        {"BIRKSHL_R1M1", BIRKSHL_R1M1.data(), 83, 4.992657f},
        {"BIRKSHL_R1M1", BIRKSHL_R1M1.data(), 84, 2.3005643f},
        {"BIRKSHL_R1M1", BIRKSHL_R1M1.data(), 85, 0.22562456f},
        {"BIRKSHL_R1M1", BIRKSHL_R1M1.data(), 86, -0.058415942f},
        {"BIRKSHL_R1M2", BIRKSHL_R1M2.data(), 1, 210260.48f},
        {"BIRKSHL_R1M2", BIRKSHL_R1M2.data(), 2, -1443587.4f},
        {"BIRKSHL_R1M2", BIRKSHL_R1M2.data(), 73, 145.02621f},
        {"BIRKSHL_R1M2", BIRKSHL_R1M2.data(), 74, 70.73187f},
        {"BIRKSHL_R1M2", BIRKSHL_R1M2.data(), 75, 85.5111f},
        {"BIRKSHL_R1M2", BIRKSHL_R1M2.data(), 76, 21.47491f},
        {"BIRKSHL_R1M2", BIRKSHL_R1M2.data(), 77, 24.345545f},
        {"BIRKSHL_R1M2", BIRKSHL_R1M2.data(), 78, 31.344053f},
        {"BIRKSHL_R1M2", BIRKSHL_R1M2.data(), 79, 4.6552076f},
        {"BIRKSHL_R1M2", BIRKSHL_R1M2.data(), 80, 5.747889f},
        {"BIRKSHL_R1M2", BIRKSHL_R1M2.data(), 81, 7.8023043f},
        {"BIRKSHL_R1M2", BIRKSHL_R1M2.data(), 82, 1.8441699f},
        {"BIRKSHL_R1M2", BIRKSHL_R1M2.data(), 83, 4.8672547f},
        {"BIRKSHL_R1M2", BIRKSHL_R1M2.data(), 84, 2.9413931f},
        {"BIRKSHL_R1M2", BIRKSHL_R1M2.data(), 85, 0.13798992f},
        {"BIRKSHL_R1M2", BIRKSHL_R1M2.data(), 86, 0.0660702f},
        {"BIRKSHL_R2M1", BIRKSHL_R2M1.data(), 1, 162294.62f},
        {"BIRKSHL_R2M1", BIRKSHL_R2M1.data(), 2, 503885.12f},
        {"BIRKSHL_R2M1", BIRKSHL_R2M1.data(), 73, 58.541447f},
        {"BIRKSHL_R2M1", BIRKSHL_R2M1.data(), 74, 67.45227f},
        {"BIRKSHL_R2M1", BIRKSHL_R2M1.data(), 75, 97.923744f},
        {"BIRKSHL_R2M1", BIRKSHL_R2M1.data(), 76, 4.75245f},
        {"BIRKSHL_R2M1", BIRKSHL_R2M1.data(), 77, 10.468244f},
        {"BIRKSHL_R2M1", BIRKSHL_R2M1.data(), 78, 32.91856f},
        {"BIRKSHL_R2M1", BIRKSHL_R2M1.data(), 79, 12.051244f},
        {"BIRKSHL_R2M1", BIRKSHL_R2M1.data(), 80, 9.962934f},
        {"BIRKSHL_R2M1", BIRKSHL_R2M1.data(), 81, 15.912586f},
        {"BIRKSHL_R2M1", BIRKSHL_R2M1.data(), 82, 1.8042339f},
        {"BIRKSHL_R2M1", BIRKSHL_R2M1.data(), 83, 6.5781493f},
        {"BIRKSHL_R2M1", BIRKSHL_R2M1.data(), 84, 2.5152235f},
        {"BIRKSHL_R2M1", BIRKSHL_R2M1.data(), 85, 0.19300343f},
        {"BIRKSHL_R2M1", BIRKSHL_R2M1.data(), 86, -0.0226111f},
        {"BIRKSHL_R2M2", BIRKSHL_R2M2.data(), 1, -131287.9f},
        {"BIRKSHL_R2M2", BIRKSHL_R2M2.data(), 2, -631927.7f},
        {"BIRKSHL_R2M2", BIRKSHL_R2M2.data(), 73, 159.35323f},
        {"BIRKSHL_R2M2", BIRKSHL_R2M2.data(), 74, 76.34446f},
        {"BIRKSHL_R2M2", BIRKSHL_R2M2.data(), 75, 84.74399f},
        {"BIRKSHL_R2M2", BIRKSHL_R2M2.data(), 76, 12.767226f},
        {"BIRKSHL_R2M2", BIRKSHL_R2M2.data(), 77, 27.638706f},
        {"BIRKSHL_R2M2", BIRKSHL_R2M2.data(), 78, 32.69874f},
        {"BIRKSHL_R2M2", BIRKSHL_R2M2.data(), 79, 5.1451535f},
        {"BIRKSHL_R2M2", BIRKSHL_R2M2.data(), 80, 6.3109493f},
        {"BIRKSHL_R2M2", BIRKSHL_R2M2.data(), 81, 6.9961596f},
        {"BIRKSHL_R2M2", BIRKSHL_R2M2.data(), 82, 1.97163f},
        {"BIRKSHL_R2M2", BIRKSHL_R2M2.data(), 83, 4.4362993f},
        {"BIRKSHL_R2M2", BIRKSHL_R2M2.data(), 84, 2.9049642f},
        {"BIRKSHL_R2M2", BIRKSHL_R2M2.data(), 85, 0.14862768f},
        {"BIRKSHL_R2M2", BIRKSHL_R2M2.data(), 86, 0.06859992f},
        {"RCSHIELD_SYMMETRIC", RCSHIELD_SYMMETRIC.data(), 1, 1675.6948f},
        {"RCSHIELD_SYMMETRIC", RCSHIELD_SYMMETRIC.data(), 2, 1780.0063f},
        {"RCSHIELD_SYMMETRIC", RCSHIELD_SYMMETRIC.data(), 3, -961.6082f},
        {"RCSHIELD_SYMMETRIC", RCSHIELD_SYMMETRIC.data(), 73, 7.97061f},
        {"RCSHIELD_SYMMETRIC", RCSHIELD_SYMMETRIC.data(), 74, 7.9812164f},
        {"RCSHIELD_SYMMETRIC", RCSHIELD_SYMMETRIC.data(), 75, 35.168224f},
        {"RCSHIELD_SYMMETRIC", RCSHIELD_SYMMETRIC.data(), 76, 12.456516f},
        {"RCSHIELD_SYMMETRIC", RCSHIELD_SYMMETRIC.data(), 77, 1.6897553f},
        {"RCSHIELD_SYMMETRIC", RCSHIELD_SYMMETRIC.data(), 78, 3.6787124f},
        {"RCSHIELD_SYMMETRIC", RCSHIELD_SYMMETRIC.data(), 79, 23.661173f},
        {"RCSHIELD_SYMMETRIC", RCSHIELD_SYMMETRIC.data(), 80, 6.987136f},
        {"RCSHIELD_SYMMETRIC", RCSHIELD_SYMMETRIC.data(), 81, 6.8866787f},
        {"RCSHIELD_SYMMETRIC", RCSHIELD_SYMMETRIC.data(), 82, 20.912458f},
        {"RCSHIELD_SYMMETRIC", RCSHIELD_SYMMETRIC.data(), 83, 1.6500641f},
        {"RCSHIELD_SYMMETRIC", RCSHIELD_SYMMETRIC.data(), 84, 3.4740686f},
        {"RCSHIELD_SYMMETRIC", RCSHIELD_SYMMETRIC.data(), 85, 0.34747157f},
        {"RCSHIELD_SYMMETRIC", RCSHIELD_SYMMETRIC.data(), 86, 0.6564043f},
        {"RCSHIELD_PARTIAL", RCSHIELD_PARTIAL.data(), 1, -64820.586f},
        {"RCSHIELD_PARTIAL", RCSHIELD_PARTIAL.data(), 2, -63965.62f},
        {"RCSHIELD_PARTIAL", RCSHIELD_PARTIAL.data(), 3, 66267.94f},
        {"RCSHIELD_PARTIAL", RCSHIELD_PARTIAL.data(), 73, 9.451291f},
        {"RCSHIELD_PARTIAL", RCSHIELD_PARTIAL.data(), 74, 9.313662f},
        {"RCSHIELD_PARTIAL", RCSHIELD_PARTIAL.data(), 75, 644.7621f},
        {"RCSHIELD_PARTIAL", RCSHIELD_PARTIAL.data(), 76, 418.2516f},
        {"RCSHIELD_PARTIAL", RCSHIELD_PARTIAL.data(), 77, 7.1837544f},
        {"RCSHIELD_PARTIAL", RCSHIELD_PARTIAL.data(), 78, 35.62129f},
        {"RCSHIELD_PARTIAL", RCSHIELD_PARTIAL.data(), 79, 19.431807f},
        {"RCSHIELD_PARTIAL", RCSHIELD_PARTIAL.data(), 80, 39.572186f},
        {"RCSHIELD_PARTIAL", RCSHIELD_PARTIAL.data(), 81, 15.693847f},
        {"RCSHIELD_PARTIAL", RCSHIELD_PARTIAL.data(), 82, 7.123215f},
        {"RCSHIELD_PARTIAL", RCSHIELD_PARTIAL.data(), 83, 2.3006353f},
        {"RCSHIELD_PARTIAL", RCSHIELD_PARTIAL.data(), 84, 21.908812f},
        {"RCSHIELD_PARTIAL", RCSHIELD_PARTIAL.data(), 85, -0.017758394f},
        {"RCSHIELD_PARTIAL", RCSHIELD_PARTIAL.data(), 86, 0.39963466f},
    };
    // The list length is pinned at 158, so an edit that adds or drops an entry fails here.
    EXPECT_EQ(std::size(quoted), 158u);
    for (const Quoted& q : quoted) {
        // Indices are 1-based, the data pointer 0-based, hence index - 1.
        EXPECT_EQ(q.data[q.index - 1], double(q.value)) << q.table << "(" << q.index << ")";
    }
}

// Sizes and sample entries of the tables listed in full: most hold floats widened to double, the
// current-sheet terms hold full doubles.
TEST(T01Tables, FullyListedTables) {
    // T01_PARAMS has 43 entries, the count passed to EXTALL below.
    EXPECT_EQ(T01_PARAMS.size(), 43);
    EXPECT_EQ(T01_PARAMS(1), 1.0);
    EXPECT_EQ(T01_PARAMS(2), 2.483409881591797);  // 2.48341 rounded to float, widened
    EXPECT_EQ(T01_PARAMS(34), double(41.60182f));
    EXPECT_EQ(T01_PARAMS(43), double(0.38013f));
    // Current-sheet terms are full doubles.
    EXPECT_EQ(TAILDISK_F(1), -71.09346626);
    EXPECT_EQ(TAILDISK_F(5), -44546.86232);
    EXPECT_EQ(TAILDISK_B(3), 13.51791954);
    EXPECT_EQ(TAILDISK_C(4), 2.565249920);
    EXPECT_EQ(AP_COEFFS.size(), 17);
    EXPECT_EQ(AP_COEFFS(1), double(-563.37225f));
    EXPECT_EQ(AP_COEFFS(8), double(8.937791f));
    EXPECT_EQ(AP_COEFFS(17), double(0.68285483f));
    EXPECT_EQ(APPRC_PARAMS.size(), 34);
    EXPECT_EQ(APPRC_PARAMS(1), double(-80.11202f));
    EXPECT_EQ(APPRC_PARAMS(34), double(0.72778547f));
    EXPECT_EQ(BR_PRC_Q_PARAMS.size(), 46);
    EXPECT_EQ(BR_PRC_Q_PARAMS(15), double(47017.355f));
    EXPECT_EQ(BR_PRC_Q_PARAMS(46), double(0.5654023f));
    EXPECT_EQ(BT_PRC_Q_PARAMS.size(), 41);
    EXPECT_EQ(BT_PRC_Q_PARAMS(17), double(-848.8544f));
    EXPECT_EQ(BT_PRC_Q_PARAMS(41), double(23.441738f));
}

// ---------------------------------------------------------------------------------------------
// Field helpers

using FieldFn = std::function<void(double, double, double, double&, double&, double&)>;

// Central-difference Jacobian J[i][j] = dB_i/dx_j.
void jacobian(const FieldFn& f, const double p[3], double h, double J[3][3]) {
    // Column j holds the derivatives along coordinate j: the point is moved h forward and h back
    // and the difference divided by 2h, so the error shrinks as h squared.
    for (int j = 0; j < 3; ++j) {
        double a[3] = {p[0], p[1], p[2]}, b[3] = {p[0], p[1], p[2]};
        a[j] += h;
        b[j] -= h;
        double fa[3], fb[3];
        f(a[0], a[1], a[2], fa[0], fa[1], fa[2]);
        f(b[0], b[1], b[2], fb[0], fb[1], fb[2]);
        for (int i = 0; i < 3; ++i) J[i][j] = (fa[i] - fb[i]) / (2.0 * h);
    }
}

// |div B| relative to the size of the diagonal derivatives.
double relative_divergence(const FieldFn& f, const double p[3]) {
    // With a step of 1e-3, the trace is divided by the sum of the diagonal magnitudes, which makes
    // the bound independent of the field's strength; diagonals of 10, -4 and -6 give 0 over 20.
    double J[3][3];
    jacobian(f, p, 1e-3, J);
    const double scale = std::fabs(J[0][0]) + std::fabs(J[1][1]) + std::fabs(J[2][2]);
    return std::fabs(J[0][0] + J[1][1] + J[2][2]) / scale;
}

// |curl B| relative to the size of the off-diagonal derivatives.
double relative_curl(const FieldFn& f, const double p[3]) {
    double J[3][3];
    jacobian(f, p, 1e-3, J);
    // Curl components: dBz/dy - dBy/dz, dBx/dz - dBz/dx and dBy/dx - dBx/dy.
    const double c1 = J[2][1] - J[1][2], c2 = J[0][2] - J[2][0], c3 = J[1][0] - J[0][1];
    double scale = 0.0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (i != j) scale += std::fabs(J[i][j]);
    // The curl's length is divided by the sum of the six off-diagonal magnitudes, so a field with
    // large shear but no curl still scores near 0.
    return std::sqrt(c1 * c1 + c2 * c2 + c3 * c3) / scale;
}

// Drivers of a moderately disturbed magnetosphere.
constexpr double kPdyn = 2.0, kDst = -40.0, kBy = 3.0, kBz = -4.0, kG1 = 2.0, kG2 = 3.0;

// Calls EXTALL with the moderate drivers above; the four option flags default to 0, which computes
// every module, as the option test below shows.
void extall(double ps, double x, double y, double z, ExtallFields& f, double pdyn = kPdyn,
            double by = kBy, double bz = kBz, int iopgen = 0, int iopt = 0, int iopb = 0, int iopr = 0) {
    EXTALL(iopgen, iopt, iopb, iopr, T01_PARAMS, 43, pdyn, kDst, by, bz, kG1, kG2, ps, x, y, z, f);
}

// Points inside the magnetosphere (also as scaled positions), off every axis.
const double kInside[][3] = {{5, 2, 1}, {-8, 3, -2}, {-15, -5, 4}, {2, -1, 3}, {3.5, 0.5, -1.2}, {-25, 4, 2}};

// The modules read the private blocks that EXTALL fills inside the magnetosphere.
class T01Modules : public ::testing::Test {
protected:
    // Fills the private blocks with one EXTALL call at a point inside the magnetosphere, so the
    // modules called directly in the tests read set-up values.
    void SetUp() override {
        ExtallFields f;
        extall(kTilt, 5, 2, 1, f);
    }
    // Tilt in radians shared by the set-up and the tests of this fixture.
    static constexpr double kTilt = 0.3;
};

// The divergence of every module, of each mode of the two-mode ones and of the total inside the
// magnetopause must be below 1e-3 of its diagonal derivatives.
TEST_F(T01Modules, EveryModuleIsDivergenceFree) {
    const double ps = kTilt;
    struct Module {
        const char* name;
        FieldFn f;
    };
    // DEFORMED and FULL_RC each return two fields in six outputs; which = 0 picks the first three,
    // which = 1 the last three.
    auto component = [](int which, auto&& six) {
        return [which, six](double x, double y, double z, double& bx, double& by, double& bz) {
            double b[6];
            six(x, y, z, b);
            bx = b[3 * which];
            by = b[3 * which + 1];
            bz = b[3 * which + 2];
        };
    };
    auto deformed = [ps](double x, double y, double z, double* b) {
        DEFORMED(0, ps, x, y, z, b[0], b[1], b[2], b[3], b[4], b[5]);
    };
    auto full_rc = [ps](double x, double y, double z, double* b) {
        FULL_RC(0, ps, x, y, z, b[0], b[1], b[2], b[3], b[4], b[5]);
    };
    // Each BIRK_1N2 entry sets T01_FAC_SHAPE.XKAPPA itself just before its call, so the value used
    // never depends on which entry ran before it.
    const Module modules[] = {
        {"SHLCAR3X3_01", [ps](double x, double y, double z, double& a, double& b, double& c) { SHLCAR3X3_01(x, y, z, ps, a, b, c); }},
        {"SHLCAR5X5", [](double x, double y, double z, double& a, double& b, double& c) { SHLCAR5X5(TAIL_SHIELD_2, x, y, z, 0.7, a, b, c); }},
        {"TAILDISK01", [](double x, double y, double z, double& a, double& b, double& c) { TAILDISK01(2.3, 1.0, 3.9, x, y, z, a, b, c); }},
        {"tail mode 1", component(0, deformed)},
        {"tail mode 2", component(1, deformed)},
        {"BIRK_1N2 R1 mode 1", [ps](double x, double y, double z, double& a, double& b, double& c) { T01_FAC_SHAPE.XKAPPA = 1.1; BIRK_1N2(1, 1, ps, x, y, z, a, b, c); }},
        {"BIRK_1N2 R1 mode 2", [ps](double x, double y, double z, double& a, double& b, double& c) { T01_FAC_SHAPE.XKAPPA = 1.1; BIRK_1N2(1, 2, ps, x, y, z, a, b, c); }},
        {"BIRK_1N2 R2 mode 1", [ps](double x, double y, double z, double& a, double& b, double& c) { T01_FAC_SHAPE.XKAPPA = 1.0; BIRK_1N2(2, 1, ps, x, y, z, a, b, c); }},
        {"BIRK_1N2 R2 mode 2", [ps](double x, double y, double z, double& a, double& b, double& c) { T01_FAC_SHAPE.XKAPPA = 1.0; BIRK_1N2(2, 2, ps, x, y, z, a, b, c); }},
        {"BIRK_SHL", [ps](double x, double y, double z, double& a, double& b, double& c) { BIRK_SHL(BIRKSHL_R2M2, ps, 0.1, x, y, z, a, b, c); }},
        {"RC_SYMM", [](double x, double y, double z, double& a, double& b, double& c) { RC_SYMM(x, y, z, a, b, c); }},
        {"PRC_SYMM", [](double x, double y, double z, double& a, double& b, double& c) { PRC_SYMM(x, y, z, a, b, c); }},
        {"PRC_QUAD", [](double x, double y, double z, double& a, double& b, double& c) { PRC_QUAD(x, y, z, a, b, c); }},
        {"RC_SHIELD", [ps](double x, double y, double z, double& a, double& b, double& c) { RC_SHIELD(RCSHIELD_PARTIAL, ps, 0.2, x, y, z, a, b, c); }},
        {"symmetric ring current", component(0, full_rc)},
        {"partial ring current", component(1, full_rc)},
        {"total inside", [ps](double x, double y, double z, double& a, double& b, double& c) {
             // The total goes through EXTALL itself, so the point decides whether the modules are
             // added at all.
             ExtallFields f;
             extall(ps, x, y, z, f);
             a = f.total.x, b = f.total.y, c = f.total.z;
         }},
    };
    for (const Module& m : modules)
        for (const auto& p : kInside) {
            // Far down the tail lies outside the magnetopause, where the total is not a
            // single source-free field; it is checked elsewhere.
            if (std::string(m.name) == "total inside" && p[0] < -20) continue;
            // Reports the module and the point when the bound fails.
            EXPECT_LT(relative_divergence(m.f, p), 1e-3) << m.name << " at " << p[0] << "," << p[1] << "," << p[2];
        }
}

// Fields without currents, the shields and the dipole, must have curl below 1e-5 of the
// off-diagonal derivatives, a hundred times tighter than the divergence bound.
TEST_F(T01Modules, ShieldingFieldsAndTheDipoleAreCurlFree) {
    const double ps = kTilt;
    const std::pair<const char*, FieldFn> fields[] = {
        {"SHLCAR3X3_01", [ps](double x, double y, double z, double& a, double& b, double& c) { SHLCAR3X3_01(x, y, z, ps, a, b, c); }},
        {"SHLCAR5X5 mode 1", [](double x, double y, double z, double& a, double& b, double& c) { SHLCAR5X5(TAIL_SHIELD_1, x, y, z, 0.5, a, b, c); }},
        {"BIRK_SHL", [ps](double x, double y, double z, double& a, double& b, double& c) { BIRK_SHL(BIRKSHL_R1M1, ps, 0.1, x, y, z, a, b, c); }},
        {"RC_SHIELD", [ps](double x, double y, double z, double& a, double& b, double& c) { RC_SHIELD(RCSHIELD_SYMMETRIC, ps, 0.3, x, y, z, a, b, c); }},
        {"DIPOLE_01", [ps](double x, double y, double z, double& a, double& b, double& c) { DIPOLE_01(ps, x, y, z, a, b, c); }},
    };
    for (const auto& [name, f] : fields)
        for (const auto& p : kInside) EXPECT_LT(relative_curl(f, p), 1e-5) << name << " at " << p[0] << "," << p[1] << "," << p[2];
}

// An undeformed cone (R_S = r, THETA_S = theta) carries radial current only inside its layer
// theta0 -+ dtheta: off the layer its field is curl-free, and it is source-free everywhere.
TEST(T01Cones, UndeformedConeIsCurlFreeOffTheCurrentLayer) {
    // Zero apart from entries 1 and 31; entry 31 places the layer, whose centre the in-layer test
    // below compares with 0.7.
    Vec<double, 31> plain{};
    plain(1) = 1.0;
    plain(31) = 0.7;
    // The layer's half-width is read from this block, so it must be set before ONE_CONE runs.
    T01_FAC_HALF_WIDTH.DTHETA = 0.06;
    for (int mode = 1; mode <= 2; ++mode) {
        // The mode is passed through the block as well, not as an argument.
        T01_FAC_MODE.MODE = mode;
        const FieldFn cone = [&](double x, double y, double z, double& a, double& b, double& c) { ONE_CONE(plain, x, y, z, a, b, c); };
        // colatitude, radius, longitude: inside the cone, in the layer, outside
        const double at[][3] = {{0.3, 3, 0.4}, {0.5, 5, 2.0}, {0.7, 4, 1.0}, {1.0, 4, -1.0}, {2.0, 6, 2.5}};
        for (const auto& a : at) {
            // Colatitude, radius and longitude turned into Cartesian coordinates.
            const double p[3] = {a[1] * std::sin(a[0]) * std::cos(a[2]), a[1] * std::sin(a[0]) * std::sin(a[2]), a[1] * std::cos(a[0])};
            EXPECT_LT(relative_divergence(cone, p), 1e-3) << "mode " << mode << " theta " << a[0];
            // A margin of 0.01 beyond the half-width: colatitudes within 0.07 of 0.7 count as in
            // the layer, so 0.7 is in it while 0.5 and 1.0 are not.
            const bool in_layer = std::fabs(a[0] - 0.7) < 0.06 + 0.01;
            if (!in_layer) EXPECT_LT(relative_curl(cone, p), 1e-3) << "mode " << mode << " theta " << a[0];
            else EXPECT_GT(relative_curl(cone, p), 1e-2) << "the layer carries current";
        }
    }
}

// The conical current sheet switches formulas at both edges of its layer.
TEST(T01Cones, FieldIsContinuousAcrossTheCurrentLayerEdges) {
    // theta0 is the layer centre and dtheta its half-width; eps = 1e-10 puts the two samples just
    // either side of each edge.
    const double theta0 = 0.7113545, dtheta = 0.06, eps = 1e-10;
    for (int n = 1; n <= 2; ++n)
        for (double edge : {theta0 - dtheta, theta0 + dtheta}) {
            double bt1, bp1, bt2, bp2;
            // FIALCOS takes radius 3, a colatitude and longitude 0.8 and returns the colatitude
            // and longitude components for mode n.
            FIALCOS(3.0, edge - eps, 0.8, bt1, bp1, n, theta0, dtheta);
            FIALCOS(3.0, edge + eps, 0.8, bt2, bp2, n, theta0, dtheta);
            // A relative tolerance of 1e-6: a formula that disagreed at the edge would show a step
            // far larger than this.
            EXPECT_NEAR(bt1, bt2, 1e-6 * std::fabs(bt1)) << "mode " << n << " edge " << edge;
            EXPECT_NEAR(bp1, bp2, 1e-6 * std::fabs(bp1)) << "mode " << n << " edge " << edge;
        }
}

// IOPGEN 1 to 5 keeps one module group and zeroes the rest; IOPT, IOPB and IOPR set to 1 or 2 keep
// one of a pair, at a point in the near tail.
TEST_F(T01Modules, OptionFlagsSelectModulesModesAndTerms) {
    const double p[3] = {-6, 2, 1.5};
    ExtallFields all;
    extall(kTilt, p[0], p[1], p[2], all);
    // Exact equality: a selected module must come out exactly as in the run that computes
    // everything.
    auto same = [](const Field3& a, const Field3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
    auto zero = [](const Field3& a) { return a.x == 0.0 && a.y == 0.0 && a.z == 0.0; };

    for (int gen = 1; gen <= 5; ++gen) {
        SCOPED_TRACE("IOPGEN " + std::to_string(gen));
        ExtallFields f;
        extall(kTilt, p[0], p[1], p[2], f, kPdyn, kBy, kBz, gen);
        // Each group is either the same as in the full run or exactly zero, never computed partly.
        EXPECT_TRUE(gen == 1 ? same(f.shield, all.shield) : zero(f.shield));
        EXPECT_TRUE(gen == 2 ? same(f.tail1, all.tail1) && same(f.tail2, all.tail2) : zero(f.tail1) && zero(f.tail2));
        EXPECT_TRUE(gen == 3 ? same(f.r11, all.r11) && same(f.r22, all.r22) : zero(f.r11) && zero(f.r22));
        EXPECT_TRUE(gen == 4 ? same(f.src, all.src) && same(f.prc, all.prc) : zero(f.src) && zero(f.prc));
        EXPECT_TRUE(gen == 5 ? same(f.imf, all.imf) : zero(f.imf));
    }
    for (int opt = 1; opt <= 2; ++opt) {
        ExtallFields t, b, r;
        extall(kTilt, p[0], p[1], p[2], t, kPdyn, kBy, kBz, 0, opt, 0, 0);
        extall(kTilt, p[0], p[1], p[2], b, kPdyn, kBy, kBz, 0, 0, opt, 0);
        extall(kTilt, p[0], p[1], p[2], r, kPdyn, kBy, kBz, 0, 0, 0, opt);
        // IOPT picks tail mode 1 or 2, IOPB picks r12 or r21, IOPR picks the symmetric or the
        // partial ring current.
        EXPECT_TRUE(opt == 1 ? same(t.tail1, all.tail1) && zero(t.tail2) : zero(t.tail1) && same(t.tail2, all.tail2));
        EXPECT_TRUE(opt == 1 ? same(b.r12, all.r12) && zero(b.r21) : zero(b.r12) && same(b.r21, all.r21));
        EXPECT_TRUE(opt == 1 ? same(r.src, all.src) && zero(r.prc) : zero(r.src) && same(r.prc, all.prc));
    }
}

// ---------------------------------------------------------------------------------------------
// The model's own dipole

TEST(T01Dipole, AxisAndEquatorValuesAtAnyTilt) {
    // The model dipole, at several tilts and distances, must give the textbook values on its axis
    // and on its equator.
    for (double ps : {0.0, 0.3, -0.55}) {
        for (double r : {1.5, 4.0, 9.0}) {
            // The equatorial magnitude at distance r, falling as 1/r^3.
            const double b0 = 30115.0 / (r * r * r);
            // The northern axis leans towards +X by the tilt, staying in the X-Z plane.
            const double n[3] = {std::sin(ps), 0.0, std::cos(ps)};  // northern dipole axis
            double bx, by, bz;
            DIPOLE_01(ps, r * n[0], 0.0, r * n[2], bx, by, bz);
            // On the axis the field is twice the equatorial magnitude and points along -n, within
            // 1e-12 of b0.
            EXPECT_NEAR(bx, -2 * b0 * n[0], 1e-12 * b0);
            EXPECT_NEAR(by, 0.0, 1e-12 * b0);
            EXPECT_NEAR(bz, -2 * b0 * n[2], 1e-12 * b0);
            // (r cos ps, 0, -r sin ps) is at right angles to n, so this point lies on the dipole
            // equator, where the field is b0 along +n.
            DIPOLE_01(ps, r * n[2], r * 0.0, -r * n[0], bx, by, bz);  // on the dipole equator
            EXPECT_NEAR(bx, b0 * n[0], 1e-12 * b0);
            EXPECT_NEAR(bz, b0 * n[2], 1e-12 * b0);
        }
    }
}

// DIPOLE_01 keeps the sine and cosine of the last tilt and reuses them while the new tilt differs
// from it by less than 1e-5.
TEST(T01Dipole, TiltWithinToleranceReusesTheCachedSineAndCosine) {
    double a[3], b[3], c[3], d[3];
    DIPOLE_01(0.3, 2, 1, 3, a[0], a[1], a[2]);
    // 4e-6 is under 1e-5, so b must equal a exactly.
    DIPOLE_01(0.3 + 4e-6, 2, 1, 3, b[0], b[1], b[2]);  // within 1e-5: the cached tilt
    DIPOLE_01(0.6, 2, 1, 3, c[0], c[1], c[2]);         // a new tilt
    // The cache now holds 0.6, so this call recomputes for 0.3 + 4e-6 and gives a slightly
    // different result.
    DIPOLE_01(0.3 + 4e-6, 2, 1, 3, d[0], d[1], d[2]);  // recomputed for this tilt
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(a[i], b[i]);
        EXPECT_NE(a[i], c[i]);
        EXPECT_NE(d[i], a[i]);
        // d differs from a only by the effect of a 4e-6 tilt change, within 1e-4 relative.
        EXPECT_NEAR(d[i], a[i], 1e-4 * std::fabs(a[i]));
    }
}

// ---------------------------------------------------------------------------------------------
// The whole model

// Mirroring z with the tilt and IMF By reversed turns every field (bx, by, bz) into
// (-bx, -by, bz).
TEST(T01Model, NorthSouthSymmetryWithTiltReversed) {
    // Points inside and outside the magnetopause, sunward and down the tail.
    const double points[][3] = {{5, 2, 1}, {-8, 3, -2}, {-15, -5, 4}, {2, -1, 3}, {9.9, 2, 2}, {-30, 8, 3}, {20, 1, 5}};
    for (double ps : {0.0, 0.25, -0.5})
        for (const auto& p : points) {
            ExtallFields n, s;
            extall(ps, p[0], p[1], p[2], n, kPdyn, kBy, kBz);
            // The mirrored run negates z, the tilt and IMF By, keeping Pdyn and Bz.
            extall(-ps, p[0], p[1], -p[2], s, kPdyn, -kBy, kBz);
            // Pointers to members let one loop check all ten fields, modules and total alike.
            const Field3 ExtallFields::*fields[] = {&ExtallFields::shield, &ExtallFields::tail1, &ExtallFields::tail2,
                                                    &ExtallFields::src, &ExtallFields::prc, &ExtallFields::r11,
                                                    &ExtallFields::r12, &ExtallFields::r21, &ExtallFields::r22,
                                                    &ExtallFields::total};
            for (auto m : fields) {
                const Field3& a = n.*m;
                const Field3& b = s.*m;
                // Relative tolerance 1e-10 plus 1e-12, so components that are exactly zero still
                // pass.
                const double tol = 1e-10 * (std::fabs(a.x) + std::fabs(a.y) + std::fabs(a.z)) + 1e-12;
                EXPECT_NEAR(b.x, -a.x, tol) << "tilt " << ps << " at x " << p[0];
                EXPECT_NEAR(b.y, -a.y, tol) << "tilt " << ps << " at x " << p[0];
                EXPECT_NEAR(b.z, a.z, tol) << "tilt " << ps << " at x " << p[0];
            }
        }
    // And through the single-precision entry.
    Vec<float, 10> parmod{};
    // The drivers in the order EXTALL takes them: Pdyn, Dst, By, Bz and the two G indices.
    parmod(1) = 3.0f, parmod(2) = -60.0f, parmod(3) = 2.0f, parmod(4) = -5.0f, parmod(5) = 4.0f, parmod(6) = 6.0f;
    Vec<float, 10> mirrored = parmod;
    // Only entry 3, By, is mirrored; the tilt and z are negated in the call.
    mirrored(3) = -parmod(3);
    float bx, by, bz, mx, my, mz;
    // The single-precision entry takes the option, the drivers, the tilt and the position in that
    // order.
    T01_01(0, parmod, 0.4f, -7.0f, 2.5f, 3.0f, bx, by, bz);
    T01_01(0, mirrored, -0.4f, -7.0f, 2.5f, -3.0f, mx, my, mz);
    EXPECT_FLOAT_EQ(mx, -bx);
    EXPECT_FLOAT_EQ(my, -by);
    EXPECT_FLOAT_EQ(mz, bz);
}

// Walks a line from inside across the boundary layer to outside: the field must change
// smoothly, with no step larger than a few times its neighbours' (a jump at either edge of the
// layer would be tens of nT against hundredths).
TEST(T01Model, ContinuousAcrossTheBoundaryLayer) {
    // A line given by a start point and a direction; the distance along it is s.
    struct Line {
        double from[3], dir[3];
    } lines[] = {{{6, 1, 0.5}, {1, 0, 0}}, {{-10, 5, 1}, {0, 1, 0}}, {{2, 3, 6}, {0.2, 0.3, 1}}};
    for (const Line& l : lines) {
        // shield.x is set to NaN before each call; if it is still NaN afterwards, EXTALL did not
        // compute the modules, so the point lies outside.
        auto at = [&](double s, ExtallFields& f) {
            f.shield.x = std::numeric_limits<double>::quiet_NaN();
            extall(0.2, l.from[0] + s * l.dir[0], l.from[1] + s * l.dir[1], l.from[2] + s * l.dir[2], f);
            return std::isnan(f.shield.x);  // modules not computed: outside
        };
        // Bracket the outer edge of the layer.
        ExtallFields f;
        // The start must be inside, and out doubles from 1 until it reaches a point outside.
        double in = 0.0, out = 1.0;
        ASSERT_FALSE(at(in, f));
        while (!at(out, f)) out *= 2.0;
        // Sixty halvings shrink the bracket below the spacing of doubles, so out ends on the outer
        // edge.
        for (int k = 0; k < 60; ++k) {
            const double mid = 0.5 * (in + out);
            (at(mid, f) ? out : in) = mid;
        }
        const double h = 1e-4;
        std::vector<Field3> b;
        // Samples from 0.8 inside the edge to 0.05 beyond it every 1e-4, about 8500 points.
        for (double s = out - 0.8; s < out + 0.05; s += h) {
            at(s, f);
            b.push_back(f.total);
        }
        int bad = 0;
        // Starts at 2 and stops before the last point, so step(i - 1) and step(i + 1) both exist.
        for (size_t i = 2; i + 1 < b.size(); ++i) {
            auto step = [&](size_t k) {
                return std::fabs(b[k].x - b[k - 1].x) + std::fabs(b[k].y - b[k - 1].y) + std::fabs(b[k].z - b[k - 1].z);
            };
            // A step more than three times the larger neighbouring step counts as a jump; 1e-9
            // keeps a run of zero steps from counting.
            if (step(i) > 3.0 * std::max(step(i - 1), step(i + 1)) + 1e-9) ++bad;
        }
        EXPECT_EQ(bad, 0) << "line from " << l.from[0] << "," << l.from[1] << "," << l.from[2];
    }
}

// (20, 3, 5) lies outside the magnetopause; with By = Bz = 0 no IMF penetrates, so the total must
// be exactly minus the model's dipole.
TEST(T01Model, OutsideWithoutTransverseImfIsMinusTheModelDipole) {
    ExtallFields f;
    extall(0.1, 20, 3, 5, f, kPdyn, 0.0, 0.0);
    double qx, qy, qz;
    DIPOLE_01(0.1, 20, 3, 5, qx, qy, qz);
    EXPECT_EQ(f.total.x, -qx);
    EXPECT_EQ(f.total.y, -qy);
    EXPECT_EQ(f.total.z, -qz);
}

// A weak ring current (|Dst*| under 20 nT) keeps the size it has at 20 nT; a strong one grows
// inward. At Pdyn = 2 nPa the pressure scale is exactly 1.
TEST(T01Model, RingCurrentScalesStayFixedBelow20nT) {
    // Reads the ring-current scales that EXTALL leaves in T01_RC_PARAMS for a given Dst at Pdyn =
    // 2.
    auto scales_at = [](double dst) {
        ExtallFields f;
        EXTALL(0, 0, 0, 0, T01_PARAMS, 43, 2.0, dst, kBy, kBz, kG1, kG2, 0.2, 5, 2, 1, f);
        return std::pair{T01_RC_PARAMS.SC_SY, T01_RC_PARAMS.SC_PR};
    };
    // Both signs, zero and the limits of plus and minus 20 nT are all in the weak range.
    for (double dst : {-19.9, -5.0, 0.0, 12.0, 20.0, -20.0}) {
        const auto [sy, pr] = scales_at(dst);
        // Exact equality: in the weak range the scales are the table values themselves, entries 30
        // and 32.
        EXPECT_EQ(sy, T01_PARAMS(30)) << "Dst* " << dst;
        EXPECT_EQ(pr, T01_PARAMS(32)) << "Dst* " << dst;
    }
    // At -80 nT both scales shrink, the symmetric one by more than 4 % and the partial one by more
    // than 25 %.
    const auto [sy, pr] = scales_at(-80.0);
    EXPECT_LT(sy, T01_PARAMS(30) * 0.96);
    EXPECT_LT(pr, T01_PARAMS(32) * 0.75);
}

// The near-axis linear forms of the ring current leave a small step across sin(theta) = 0.01
// of the solar-magnetic axis; its size is that of the published model (BX steps by 0.25 nT at
// r = 2, where |B| is about 62 nT, 0.16 at r = 3, 0.06 at r = 5, against at most 0.003 nT
// within one side).
TEST(T01Model, NearAxisStepOfTheRingCurrentAsPublished) {
    Vec<float, 10> parmod{};
    parmod(1) = 2.0f, parmod(2) = -50.0f, parmod(3) = 3.0f, parmod(4) = -4.0f, parmod(5) = 2.0f, parmod(6) = 3.0f;
    // Radius and the expected step in BX across the boundary.
    const double cases[][2] = {{2.0, 0.25}, {3.0, 0.16}, {5.0, 0.06}};
    for (const auto& c : cases) {
        const double r = c[0];
        float bx[4], by, bz;
        // Two sines just below 0.01 and two just above; with zero tilt the points lie in the X-Z
        // plane at radius r, near the Z axis.
        const double sines[4] = {0.0098, 0.0099, 0.0101, 0.0102};
        for (int i = 0; i < 4; ++i)
            T01_01(0, parmod, 0.0f, float(r * sines[i]), 0.0f, float(r * std::sqrt(1 - sines[i] * sines[i])), bx[i], by, bz);
        // by and bz hold the last call's values, so the magnitude is taken at the fourth point,
        // together with bx[3].
        if (r == 2.0) { EXPECT_NEAR(std::sqrt(bx[3] * bx[3] + by * by + bz * bz), 62.0, 1.0); }  // |B| there
        // The step across the boundary must match the published size within 0.01 nT.
        EXPECT_NEAR(bx[2] - bx[1], c[1], 0.01) << "r = " << r;
        // Within one side the field barely changes, by less than 0.003 nT.
        EXPECT_LT(std::fabs(bx[1] - bx[0]), 0.003) << "r = " << r;
        EXPECT_LT(std::fabs(bx[3] - bx[2]), 0.003) << "r = " << r;
    }
}

// ---------------------------------------------------------------------------------------------
// Bad input must not hang: no pressure, negative pressure, a NaN position, the origin.

TEST(T01HangGuards, BadInputsReturn) {
    // Dst, By, Bz and the G indices set; Pdyn in entry 1 is varied below.
    Vec<float, 10> parmod{};
    parmod(2) = -50.0f, parmod(3) = 3.0f, parmod(4) = -4.0f, parmod(5) = 2.0f, parmod(6) = 3.0f;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    float bx, by, bz;

    // Without pressure there is no magnetosphere: the penetrated IMF minus the model dipole,
    // as the published model gives it.
    for (float pdyn : {0.0f, -1.0f}) {
        parmod(1) = pdyn;
        T01_01(0, parmod, 0.25f, 3.0f, 1.0f, 2.0f, bx, by, bz);
        // Zero and negative pressure must give the same field, within 1e-4 nT.
        EXPECT_NEAR(bx, 848.24866f, 1e-4f) << "Pdyn " << pdyn;
        EXPECT_NEAR(by, 331.86099f, 1e-4f) << "Pdyn " << pdyn;
        EXPECT_NEAR(bz, 101.02700f, 1e-4f) << "Pdyn " << pdyn;
    }

    parmod(1) = 2.0f;
    const float inf = std::numeric_limits<float>::infinity();
    // A NaN or infinite coordinate and the origin must each return, with at least one NaN
    // component.
    const float positions[][3] = {{nan, 1, 2}, {3, nan, 2}, {3, 1, nan}, {0, 0, 0}, {inf, 1, 2}, {3, -inf, 2}};
    for (const auto& p : positions) {
        T01_01(0, parmod, 0.25f, p[0], p[1], p[2], bx, by, bz);
        EXPECT_TRUE(std::isnan(bx) || std::isnan(by) || std::isnan(bz)) << p[0] << "," << p[1] << "," << p[2];
    }
    // A NaN tilt must also return and must give a NaN BX.
    T01_01(0, parmod, nan, 3.0f, 1.0f, 2.0f, bx, by, bz);
    EXPECT_TRUE(std::isnan(bx));
}

// ---------------------------------------------------------------------------------------------
// The range notice, once per run and never waiting for an answer. Each case runs in a fresh
// process of its own, as a run would.

void calls_with_notice_and_exit() {
    // SIGALRM ends the process after test::kHangSeconds, so a hang shows as a failed exit, not a
    // test that never ends.
    alarm(test::kHangSeconds);  // a notice that waited for an answer would be killed here
    int fds[2];
    // The pipe's read end becomes standard input while its write end stays open in this process,
    // so a read waits forever instead of meeting end of file.
    if (pipe(fds) == 0) dup2(fds[0], 0);  // input that never comes
    Vec<float, 10> parmod{};
    parmod(1) = 2.0f;
    float bx, by, bz;
    // X = -20 is at the limit and gives no notice; -20.5 is beyond it.
    T01_01(0, parmod, 0.0f, -20.0f, 0.0f, 1.0f, bx, by, bz);  // at the limit: no notice
    T01_01(0, parmod, 0.0f, -20.5f, 0.0f, 1.0f, bx, by, bz);  // beyond: the notice
    const float first = bx;
    // A second point beyond the limit, at -30, must print nothing more.
    T01_01(0, parmod, 0.0f, -30.0f, 0.0f, 1.0f, bx, by, bz);  // already given
    // Repeating the first point beyond the limit must give the same BX, so giving the notice does
    // not change the field.
    T01_01(0, parmod, 0.0f, -20.5f, 0.0f, 1.0f, bx, by, bz);
    // _Exit skips the normal flushing, so every stream is flushed here or the notice could be
    // lost.
    std::fflush(nullptr);
    // Exit code 0 only if the first BX was finite and the repeat matched it.
    std::_Exit(std::isfinite(first) && bx == first ? 0 : 1);
}

TEST(T01Notice, GivenOnceAndNeverBlocks) {
    // The threadsafe style runs the death test in a newly started copy of the test binary, as a
    // fresh run would be.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    FText<20> xtext;
    // The X value is formatted the way the notice formats it, free-format into a 20-character
    // text, and then trimmed.
    xtext = list_fmt(-20.5f);
    const std::string x(xtext.trimmed());
    EXPECT_NE(x.find("-20.5"), std::string::npos) << "free-format X: '" << x << "'";
    std::string escaped;
    for (char ch : x) {
        // Every regex metacharacter is escaped, so "-20.5" becomes "-20\.5" and the dot matches
        // only itself.
        if (std::string("\\^$.|?*+()[]{}").find(ch) != std::string::npos) escaped += '\\';
        escaped += ch;
    }
    // Anchored at both ends, the pattern must match the whole of stderr, so a second notice or any
    // other output fails the test.
    EXPECT_EXIT(calls_with_notice_and_exit(), ::testing::ExitedWithCode(0),
                "^WARNING: ATTENTION: THE MODEL IS VALID SUNWARD FROM X=-15 RE ONLY, WHILE YOU ARE "
                "TRYING TO USE IT AT X= " + escaped +
                    "\\. THE FIELD LINE BEYOND X=-15 RE MAY NOT BE RELIABLE\\.\n$");
}

}  // namespace
}  // namespace zyr
