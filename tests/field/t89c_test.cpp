// T89c model: its parameter table, physical invariants of the field, and the state it keeps
// between calls (column cache, derived constants).
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

#include "field/external_models.h"
#include "field/t89c/t89c.h"

namespace zyr {
namespace {

struct B3 {
    float x, y, z;
};

B3 t89c(int bin, float ps, float x, float y, float z) {
    Vec<float, 10> parmod{};
    B3 b{};
    T89C(bin, parmod, ps, x, y, z, b.x, b.y, b.z);
    return b;
}

bool same(const B3& a, const B3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

TEST(T89cTable, HoldsThePublishedColumns) {
    static_assert(sizeof(T89_PARAM_TABLE.a) == 210 * sizeof(float));
    const float p1[7] = {-116.53f, -55.553f, -101.34f, -181.69f, -436.54f, -707.77f, -1190.4f};
    const float p5[7] = {-11363.f, -16064.f, -24699.f, -39051.f, -50340.f, -60400.f, -77193.f};
    for (int b = 1; b <= 7; ++b) {
        EXPECT_EQ(T89_PARAM_TABLE(1, b), p1[b - 1]) << "bin " << b;
        EXPECT_EQ(T89_PARAM_TABLE(5, b), p5[b - 1]) << "bin " << b;
        EXPECT_EQ(T89_PARAM_TABLE(26, b), 0.01f);
        EXPECT_EQ(T89_PARAM_TABLE(27, b), 0.0f);
        EXPECT_EQ(T89_PARAM_TABLE(29, b), 4.0f);
        EXPECT_EQ(T89_PARAM_TABLE(30, b), 20.0f);
    }
    // every entry against the published decimals
    std::ifstream in(std::string(ZYR_TEST_DATA_DIR) + "/models/T89_PARAM_TABLE.txt");
    ASSERT_TRUE(in.good());
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        ASSERT_LT(n, 210);
        EXPECT_EQ(T89_PARAM_TABLE.a[n], float(std::strtod(line.c_str(), nullptr))) << "entry " << n + 1;
        ++n;
    }
    EXPECT_EQ(n, 210);
}

// The field of currents away from the evaluation point has no divergence. Central differences
// of the single-precision field, with the step the positions actually take.
TEST(T89cField, IsFreeOfDivergence) {
    const float pts[][3] = {{-6.6f, 0.0f, 0.0f}, {-10.0f, 3.0f, 2.0f}, {5.0f, -4.0f, 3.0f},
                            {-20.0f, -8.0f, -4.0f}, {2.0f, 1.0f, -2.5f}, {-40.0f, 10.0f, 6.0f}};
    const float tilts[] = {0.0f, 0.4f, -0.25f};
    const float h = 0.02f;
    for (int bin : {1, 4, 7}) {
        for (float ps : tilts) {
            for (const auto& p : pts) {
                double div = 0.0, scale = 0.0;
                for (int k = 0; k < 3; ++k) {
                    float lo[3] = {p[0], p[1], p[2]}, hi[3] = {p[0], p[1], p[2]};
                    lo[k] -= h;
                    hi[k] += h;
                    B3 bl = t89c(bin, ps, lo[0], lo[1], lo[2]);
                    B3 bh = t89c(bin, ps, hi[0], hi[1], hi[2]);
                    float cl = k == 0 ? bl.x : k == 1 ? bl.y : bl.z;
                    float ch = k == 0 ? bh.x : k == 1 ? bh.y : bh.z;
                    double d = (double(ch) - double(cl)) / (double(hi[k]) - double(lo[k]));
                    div += d;
                    scale += std::fabs(d);
                }
                EXPECT_LT(std::fabs(div), 1e-3 * scale + 2e-3)
                    << "bin " << bin << " tilt " << ps << " at " << p[0] << "," << p[1] << "," << p[2];
            }
        }
    }
}

TEST(T89cField, MirrorSymmetries) {
    const float pts[][3] = {{-8.0f, 3.0f, 4.0f}, {4.0f, -2.0f, 1.5f}, {-25.0f, 7.0f, -3.0f}};
    for (int bin : {2, 6}) {
        for (const auto& p : pts) {
            // north-south: z and the tilt reversed turn Bx and By over, keep Bz
            B3 a = t89c(bin, 0.3f, p[0], p[1], p[2]);
            B3 b = t89c(bin, -0.3f, p[0], p[1], -p[2]);
            EXPECT_FLOAT_EQ(b.x, -a.x);
            EXPECT_FLOAT_EQ(b.y, -a.y);
            EXPECT_FLOAT_EQ(b.z, a.z);
            // dawn-dusk at zero tilt: y reversed turns By over
            a = t89c(bin, 0.0f, p[0], p[1], p[2]);
            b = t89c(bin, 0.0f, p[0], -p[1], p[2]);
            EXPECT_FLOAT_EQ(b.x, a.x);
            EXPECT_FLOAT_EQ(b.y, -a.y);
            EXPECT_FLOAT_EQ(b.z, a.z);
        }
    }
}

// The tail current weakens the field at geosynchronous midnight and the magnetopause currents
// strengthen it at noon; higher Kp bins have the stronger tail (columns in Kp order).
TEST(T89cField, TailGrowsWithKp) {
    float prev_mid = 0.0f, prev_lobe = 0.0f;
    for (int bin = 1; bin <= 7; ++bin) {
        B3 mid = t89c(bin, 0.0f, -6.6f, 0.0f, 0.0f);
        B3 noon = t89c(bin, 0.0f, 10.0f, 0.0f, 0.0f);
        B3 lobe = t89c(bin, 0.3f, -15.0f, 2.0f, 5.0f);
        EXPECT_LT(mid.z, prev_mid) << "bin " << bin;
        EXPECT_GT(noon.z, 0.0f) << "bin " << bin;
        EXPECT_GT(lobe.x, prev_lobe) << "bin " << bin;
        prev_mid = mid.z;
        prev_lobe = lobe.x;
    }
    EXPECT_NEAR(t89c(1, 0.0f, -6.6f, 0.0f, 0.0f).z, -24.2f, 1.0f);  // quiet-time midnight depression
}

// Repeated calls, bin switches and the tail terms kept between calls give the same values.
TEST(T89cState, RepeatAndBinSwitchingGiveIdenticalValues) {
    B3 first = t89c(3, 0.2f, -9.0f, 2.0f, 1.0f);
    B3 again = t89c(3, 0.2f, -9.0f, 2.0f, 1.0f);
    EXPECT_TRUE(std::isfinite(again.x) && std::isfinite(again.y) && std::isfinite(again.z));
    EXPECT_TRUE(same(first, again));
    B3 other = t89c(6, -0.1f, 3.0f, -5.0f, 2.0f);
    t89c(6, 0.3f, -30.0f, 1.0f, -2.0f);
    EXPECT_TRUE(same(t89c(3, 0.2f, -9.0f, 2.0f, 1.0f), first));
    EXPECT_TRUE(same(t89c(6, -0.1f, 3.0f, -5.0f, 2.0f), other));
    // the unused parameter vector has no effect
    Vec<float, 10> parmod;
    for (int i = 1; i <= 10; ++i) parmod(i) = float(i) * 7.5f;
    B3 b{};
    T89C(3, parmod, 0.2f, -9.0f, 2.0f, 1.0f, b.x, b.y, b.z);
    EXPECT_TRUE(same(b, first));
}

// Bins outside 1..7 never reach past the table: they are held to the nearest column.
TEST(T89cState, BinsOutsideTheTable) {
    B3 last = t89c(7, 0.1f, -7.0f, 1.0f, 0.5f);
    for (int bin : {8, 11, INT_MAX}) EXPECT_TRUE(same(t89c(bin, 0.1f, -7.0f, 1.0f, 0.5f), last)) << bin;
    B3 first = t89c(1, 0.1f, -7.0f, 1.0f, 0.5f);
    for (int bin : {0, -1, INT_MIN}) EXPECT_TRUE(same(t89c(bin, 0.1f, -7.0f, 1.0f, 0.5f), first)) << bin;
    EXPECT_FALSE(same(first, last));
}

}  // namespace
}  // namespace zyr
