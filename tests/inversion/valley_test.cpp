// The valley: its set-up from the field line and the first profile, the start gradient of a
// profile, and the valley's share of the virtual range.
#include <gtest/gtest.h>
#include <gsl/gsl_integration.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "common/blocks_inversion.h"
#include "common/blocks_run.h"
#include "inversion/valley.h"
#include "support/block_setup.h"

namespace zyr {
namespace {

constexpr float kPathStep = 0.005f;

// A path table of n points 0.005 Earth radii apart with the given gyrofrequency; along the field.
void fill_path(int n, const std::function<float(float)>& fh_of) {
    RAY_PATH_TABLE = {};
    test::fill_ducted_path(n, kPathStep, fh_of);
    RUN_CONTROL_BLOCK.DUCT_MODE = 1;
}

// A valley with both edges and the bottom given by their plasma frequencies (kHz).
void set_valley(float hw1, float fvs1, float hw2, float fvs2, float fvm) {
    ValleyBlock& v = VALLEY_BLOCK;
    v = {};
    v.VALLEY_EXP = 2.0f;
    v.VALLEY_EXP_INV = 0.5f;
    v.HALF_WIDTH1 = hw1;
    v.VALLEY_S0 = hw1;
    v.HALF_WIDTH2 = hw2;
    v.WIDTH = hw1 + hw2;
    v.FVS1 = fvs1;
    v.FVS1_SQ = fvs1 * fvs1;
    v.FVS2 = fvs2;
    v.FVS2_SQ = fvs2 * fvs2;
    v.FVM = fvm;
    v.FVM_SQ = fvm * fvm;
}

// Group index d(mu f)/df of the X mode along the field, mu^2 = 1 - fN^2/((f - fH) f).
double x_group_index(double f, double fn2, double fh) {
    const double d = (f - fh) * f;
    const double mu2 = 1.0 - fn2 / d;
    if (mu2 <= 0.0) return 0.0;
    const double mu = std::sqrt(mu2);
    const double dmu2_df = fn2 * (2.0 * f - fh) / (d * d);
    return mu + f * dmu2_df / (2.0 * mu);
}

// The valley law: fN^2 at path distance s.
double valley_fn2(double s) {
    const ValleyBlock& v = VALLEY_BLOCK;
    const bool near = s <= v.VALLEY_S0;
    const double fvs2 = near ? v.FVS1_SQ : v.FVS2_SQ;
    const double hw = near ? v.HALF_WIDTH1 : v.HALF_WIDTH2;
    const double u = std::fabs(s - v.VALLEY_S0) / hw;
    return v.FVM_SQ + (fvs2 - v.FVM_SQ) * u * u;
}

struct Integrand {
    double f;
    std::function<double(double)> fh_of;
};

double group_path_integrand(double s, void* p) {
    const auto* in = static_cast<const Integrand*>(p);
    return x_group_index(in->f, valley_fn2(s), in->fh_of(s));
}

using GyroOf = std::function<double(double)>;

// Adaptive quadrature of the group path over one side (1: satellite to bottom, 2: bottom to
// the far edge), in path distance.
double true_side_path(double f, const GyroOf& fh_of, int side) {
    const ValleyBlock& v = VALLEY_BLOCK;
    const double a = side == 1 ? 0.0 : double(v.VALLEY_S0);
    const double b = side == 1 ? double(v.VALLEY_S0) : double(v.WIDTH);
    if (b <= a) return 0.0;
    Integrand in{f, fh_of};
    gsl_function fn{group_path_integrand, &in};
    gsl_integration_workspace* ws = gsl_integration_workspace_alloc(200);
    double r = 0.0, err = 0.0;
    gsl_integration_qag(&fn, a, b, 1e-12, 1e-10, 200, GSL_INTEG_GAUSS61, ws, &r, &err);
    gsl_integration_workspace_free(ws);
    return r;
}

double true_group_path(double f, const GyroOf& fh_of) {
    return true_side_path(f, fh_of, 1) + true_side_path(f, fh_of, 2);
}

// The 16-point sum over fN^2 on one side of a valley that is not flat, in double precision,
// with the nodes from GSL.
double sixteen_point_side(double f, const GyroOf& fh_of, int side) {
    const ValleyBlock& v = VALLEY_BLOCK;
    const double fvs2 = side == 1 ? v.FVS1_SQ : v.FVS2_SQ;
    const double hw = side == 1 ? v.HALF_WIDTH1 : v.HALF_WIDTH2;
    const double d = fvs2 - v.FVM_SQ;
    gsl_integration_glfixed_table* t = gsl_integration_glfixed_table_alloc(16);
    double sum = 0.0;
    for (size_t k = 0; k < 16; ++k) {
        double node = 0.0, weight = 0.0;
        gsl_integration_glfixed_point(0.0, 1.0, k, &node, &weight, t);
        const double fn2 = fvs2 - d * node * node;
        // the law s - S0 = -+hw ((fN^2 - FVM^2)/d)^(1/2) and its |ds/d(fN^2)|
        const double u = std::sqrt((fn2 - v.FVM_SQ) / d);
        const double s = v.VALLEY_S0 + (side == 1 ? -hw * u : hw * u);
        const double ds_dfn2 = 0.5 * hw * u / (fn2 - v.FVM_SQ);
        sum += weight * node * x_group_index(f, fn2, fh_of(s)) * ds_dfn2;
    }
    gsl_integration_glfixed_table_free(t);
    return 2.0 * d * sum;  // |dfN^2| = 2 d v dv
}

class ValleyContribution : public ::testing::Test {
protected:
    void SetUp() override {
        PROFILE_MODEL_BLOCK = {};
        RUN_CONTROL_BLOCK = {};
    }
};

// A parabolic valley with a constant gyrofrequency: the rule's sum exactly as specified,
// and a few per cent short of the true group path, because the integrand in fN^2 is
// singular at the bottom.
TEST_F(ValleyContribution, ParabolicValleyMatchesTheSixteenPointSum) {
    const GyroOf fh_of = [](double) { return 100.0; };
    fill_path(400, [](float) { return 100.0f; });
    set_valley(0.3f, 200.0f, 0.5f, 250.0f, 120.0f);
    PROFILE_MODEL_BLOCK.FXSTART = 300.0f;
    for (float f : {320.0f, 350.0f, 500.0f}) {
        SCOPED_TRACE(f);
        float p = -1.0f;
        CAL_PCX_VALLEY(f, p);
        const double pinned = sixteen_point_side(f, fh_of, 1) + sixteen_point_side(f, fh_of, 2);
        EXPECT_NEAR(p, pinned, 2e-6 * pinned);
        const double truth = true_group_path(f, fh_of);
        const double shortfall = (truth - p) / truth;
        EXPECT_GT(shortfall, 0.01);
        EXPECT_LT(shortfall, 0.06);
        EXPECT_GT(p, VALLEY_BLOCK.WIDTH);
    }
}

// A flat side keeps fN^2 fixed and still follows the gyrofrequency along the path; its sum
// is the exact group path, as the integrand is smooth in the node there.
TEST_F(ValleyContribution, FlatSidesFollowTheGyrofrequency) {
    const GyroOf fh_of = [](double s) { return 150.0 - 60.0 * s; };
    fill_path(400, [&](float s) { return float(fh_of(s)); });
    PROFILE_MODEL_BLOCK.FXSTART = 200.0f;
    const float f = 400.0f;

    set_valley(0.4f, 180.0f, 0.6f, 180.0f, 180.0f);
    float flat = 0.0f;
    CAL_PCX_VALLEY(f, flat);
    const double truth = true_group_path(f, fh_of);
    EXPECT_NEAR(flat, truth, 2e-5 * truth);
    EXPECT_GT(flat, VALLEY_BLOCK.WIDTH);

    // Only the satellite side flat: exact there, the general sum on the far side.
    set_valley(0.4f, 180.0f, 0.6f, 230.0f, 180.0f);
    float mixed = 0.0f;
    CAL_PCX_VALLEY(f, mixed);
    const double pinned = true_side_path(f, fh_of, 1) + sixteen_point_side(f, fh_of, 2);
    EXPECT_NEAR(mixed, pinned, 2e-5 * pinned);

    // Only the far side flat.
    set_valley(0.4f, 230.0f, 0.6f, 180.0f, 180.0f);
    CAL_PCX_VALLEY(f, mixed);
    const double pinned2 = sixteen_point_side(f, fh_of, 1) + true_side_path(f, fh_of, 2);
    EXPECT_NEAR(mixed, pinned2, 2e-5 * pinned2);
}

// No valley, frequencies below the window, and the floor at the valley's width.
TEST_F(ValleyContribution, EmptyValleyWindowAndFloor) {
    fill_path(400, [](float) { return 100.0f; });
    PROFILE_MODEL_BLOCK.FSTART = 150.0f;
    PROFILE_MODEL_BLOCK.FXSTART = 250.0f;
    PROFILE_MODEL_BLOCK.FZSTART = 60.0f;
    struct Case {
        const char* what;
        void (*routine)(float, float&);
        float width;  // 0: no valley
        float f;
        float expected;  // < 0: the valley width
    };
    const Case cases[] = {
        {"no valley, X", CAL_PCX_VALLEY, 0.0f, 400.0f, 0.0f},
        {"no valley, O", CAL_PCO_VALLEY, 0.0f, 400.0f, 0.0f},
        {"no valley, Z", CAL_PCZ_VALLEY, 0.0f, 400.0f, 0.0f},
        {"below the X window", CAL_PCX_VALLEY, 1.0f, 249.9f, 0.0f},
        {"below the O window", CAL_PCO_VALLEY, 1.0f, 149.0f, 0.0f},
        {"below the Z window", CAL_PCZ_VALLEY, 1.0f, 59.0f, 0.0f},
        // O mode along the field never propagates: only the floor remains.
        {"O mode along the field", CAL_PCO_VALLEY, 1.0f, 400.0f, -1.0f},
        // Z mode reflecting inside the valley: zero group index there, floor.
        {"Z mode reflected", CAL_PCZ_VALLEY, 1.0f, 61.0f, -1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.width == 0.0f) set_valley(0.0f, 200.0f, 0.0f, 250.0f, 120.0f);
        else set_valley(0.4f, 200.0f, 0.6f, 250.0f, 120.0f);
        float p = -7.0f;
        c.routine(c.f, p);
        EXPECT_EQ(p, c.expected < 0.0f ? VALLEY_BLOCK.WIDTH : c.expected);
    }
}

// A side only a few thousandths of a kHz^2 deep at a bottom of 60 kHz: the outermost node
// falls on the bottom, and the step above it is smaller than the spacing of numbers there.
// The contribution stays a number near that of a flat side.
TEST_F(ValleyContribution, ShallowSideAtADeepBottomStaysFinite) {
    fill_path(400, [](float) { return 20.0f; });
    PROFILE_MODEL_BLOCK.FXSTART = 100.0f;
    const float f = 150.0f;
    set_valley(0.3f, 60.0f, 0.5f, 60.0f, 60.0f);
    float flat = 0.0f;
    CAL_PCX_VALLEY(f, flat);
    for (float depth : {0.005f, 0.0005f}) {
        SCOPED_TRACE(depth);
        for (int side = 1; side <= 2; ++side) {
            set_valley(0.3f, 60.0f, 0.5f, 60.0f, 60.0f);
            (side == 1 ? VALLEY_BLOCK.FVS1_SQ : VALLEY_BLOCK.FVS2_SQ) += depth;
            float p = 0.0f;
            CAL_PCX_VALLEY(f, p);
            EXPECT_TRUE(std::isfinite(p)) << side;
            EXPECT_NEAR(p, flat, 0.15f * flat) << side;
        }
    }
}

// A side of zero half-width adds nothing: the far side alone.
TEST_F(ValleyContribution, ZeroHalfWidthSideAddsNothing) {
    fill_path(400, [](float) { return 100.0f; });
    PROFILE_MODEL_BLOCK.FXSTART = 300.0f;
    set_valley(0.3f, 200.0f, 0.5f, 250.0f, 120.0f);
    float both = 0.0f;
    CAL_PCX_VALLEY(350.0f, both);
    // The far side alone, with the bottom at the satellite.
    set_valley(0.0f, 200.0f, 0.5f, 250.0f, 120.0f);
    float far_only = 0.0f;
    CAL_PCX_VALLEY(350.0f, far_only);
    set_valley(0.3f, 200.0f, 0.0f, 250.0f, 120.0f);
    float near_only = 0.0f;
    CAL_PCX_VALLEY(350.0f, near_only);
    EXPECT_GT(far_only, 0.5f);
    EXPECT_GT(near_only, 0.3f);
    // With a constant gyrofrequency each side depends only on its own geometry.
    EXPECT_NEAR(both, far_only + near_only, 2e-6f * both);
}

// Group index of the Z mode along the field, mu^2 = 1 - fN^2/((f + fH) f).
double z_group_index(double f, double fn2, double fh) {
    const double d = (f + fh) * f;
    const double mu = std::sqrt(1.0 - fn2 / d);
    return mu + f * (fn2 * (2.0 * f + fh) / (d * d)) / (2.0 * mu);
}

struct ZPath {
    double f;
    std::function<double(double)> fn2_of;  // plasma frequency squared at a distance
    std::function<double(double)> fh_of;
};

double z_integrand(double s, void* p) {
    const auto* z = static_cast<const ZPath*>(p);
    return z_group_index(z->f, z->fn2_of(s), z->fh_of(s));
}

double z_group_path(const ZPath& z, double a, double b) {
    gsl_function fn{z_integrand, const_cast<ZPath*>(&z)};
    gsl_integration_workspace* ws = gsl_integration_workspace_alloc(200);
    double r = 0.0, err = 0.0;
    gsl_integration_qag(&fn, a, b, 1e-12, 1e-10, 200, GSL_INTEG_GAUSS61, ws, &r, &err);
    gsl_integration_workspace_free(ws);
    return r;
}

// The routines of the family that the run does not call.
class ValleyFamily : public ValleyContribution {};

// With c = 1 the upper-hybrid expression is the larger of fN and fH.
TEST_F(ValleyFamily, UpperHybridRangeAndLevel) {
    ProfileModelBlock& p = PROFILE_MODEL_BLOCK;
    // fN = 30 exp(s/0.8) from 30 to 300 kHz over s = 0 .. 0.8 ln 10.
    p.FSTART = 30.0f;
    p.FEND = 300.0f;
    p.NCOEF = 1;
    p.RM = 0.8f * std::log(10.0f);
    p.A(1) = -p.RM;
    fill_path(500, [](float s) { return 120.0f - 40.0f * s; });
    RUN_CONTROL_BLOCK.FHSTART = 120.0f;
    RUN_CONTROL_BLOCK.FHEND = 50.0f;
    CAL_FUH_RANGE();
    EXPECT_FLOAT_EQ(RESONANCE_BLOCK.FUH_START, 120.0f);
    EXPECT_FLOAT_EQ(RESONANCE_BLOCK.FUH_END, 300.0f);
    for (float f : {119.0f, 300.0f, 301.0f}) {
        float fn = 0.0f;
        CAL_FUH(f, fn);
        EXPECT_EQ(fn, 30.0f) << f;
    }
    for (float f : {125.0f, 200.0f, 290.0f}) {
        float fn = 0.0f;
        CAL_FUH(f, fn);
        EXPECT_NEAR(fn, f, 2e-3f) << f;  // above the gyrofrequency the level is fN = F
    }
    // Tens of MHz, where the gyrofrequency decides: adjacent frequencies of the bracket
    // differ by more than 0.0001 kHz in the upper-hybrid value, and the search still ends.
    p.FSTART = 3000.0f;
    p.FEND = 30000.0f;
    fill_path(500, [](float s) { return 20000.0f + 100000.0f * s; });
    RESONANCE_BLOCK.FUH_START = 20000.0f;
    RESONANCE_BLOCK.FUH_END = 30000.0f;
    float fn = 0.0f;
    CAL_FUH(21234.5f, fn);
    const double s = 0.8 * std::log(fn / 3000.0);
    EXPECT_NEAR(20000.0 + 100000.0 * s, 21234.5, 0.1);
}

// The Z-mode ranges by the trapezoid rule against an adaptive quadrature of the group path.
TEST_F(ValleyFamily, QuasiLongitudinalZModeRanges) {
    ProfileModelBlock& p = PROFILE_MODEL_BLOCK;
    const double H = 0.8;
    p.FSTART = 30.0f;
    p.FEND = 300.0f;
    p.NCOEF = 1;
    p.RS = 0.0f;
    p.RM = float(H * std::log(10.0));
    p.A(1) = -p.RM;
    const auto fh_of = [](double s) { return 120.0 - 40.0 * s; };
    fill_path(500, [&](float s) { return float(fh_of(s)); });

    // Profile from its start to the level FR.
    const float f = 200.0f;
    const float fr = 150.0f;
    float pz = 0.0f;
    RECAL_PCZ_1(f, fr, pz);
    const ZPath profile{f, [&](double s) { double fn = 30.0 * std::exp(s / H); return fn * fn; }, fh_of};
    const double truth = z_group_path(profile, 0.0, H * std::log(fr / 30.0));
    EXPECT_NEAR(pz, truth, 2e-3 * truth);
    RECAL_PCZ_1(f, 30.0f, pz);
    EXPECT_EQ(pz, 0.0f);

    // Across a valley the Z mode propagates at this frequency: F is kept.
    set_valley(0.3f, 100.0f, 0.5f, 120.0f, 60.0f);
    VALLEY_BLOCK.NE_FVS1 = 0.01238f * VALLEY_BLOCK.FVS1_SQ;
    VALLEY_BLOCK.NE_FVS2 = 0.01238f * VALLEY_BLOCK.FVS2_SQ;
    VALLEY_BLOCK.NE_FVM = 0.01238f * VALLEY_BLOCK.FVM_SQ;
    p.FZSTART = 50.0f;
    float fz = 90.0f;
    RECAL_PCZ_VALLEY(fz, pz);
    EXPECT_EQ(fz, 90.0f);
    const ZPath valley{90.0, valley_fn2, fh_of};
    const double across = z_group_path(valley, 0.0, 0.3) + z_group_path(valley, 0.3, 0.8);
    EXPECT_NEAR(pz, across, 2e-3 * across);

    // Too low: the wave would reflect at the far edge (fN^2 > F (F + fH) there), so F is
    // raised in steps of 0.001 until it crosses.
    fz = 50.0f;
    RECAL_PCZ_VALLEY(fz, pz);
    const double fh_edge = fh_of(0.8);
    const double f_cross = (-fh_edge + std::sqrt(fh_edge * fh_edge + 4.0 * 120.0 * 120.0)) / 2.0;
    EXPECT_GT(fz, f_cross - 0.01);
    EXPECT_LT(fz, f_cross + 0.01);
    EXPECT_GE(pz, VALLEY_BLOCK.WIDTH);

    // No valley, or a frequency below the Z window.
    VALLEY_BLOCK.WIDTH = 0.0f;
    fz = 90.0f;
    RECAL_PCZ_VALLEY(fz, pz);
    EXPECT_EQ(pz, 0.0f);
    VALLEY_BLOCK.WIDTH = 0.8f;
    fz = 49.0f;
    RECAL_PCZ_VALLEY(fz, pz);
    EXPECT_EQ(pz, 0.0f);
    EXPECT_EQ(fz, 49.0f);
}

TEST_F(ValleyFamily, ProfileFittingChangesNothing) {
    ProfileModelBlock& p = PROFILE_MODEL_BLOCK;
    p.FSTART = 30.0f;
    p.FEND = 300.0f;
    p.FSTART2 = 900.0f;
    p.NCOEF = 3;
    p.A(1) = -1.0f;
    p.A(2) = 0.2f;
    p.A(3) = 0.05f;
    set_valley(0.3f, 100.0f, 0.5f, 120.0f, 60.0f);
    const ProfileModelBlock model = PROFILE_MODEL_BLOCK;
    const ValleyBlock valley = VALLEY_BLOCK;
    PROFILE_FITTING();
    EXPECT_EQ(std::memcmp(&model, &PROFILE_MODEL_BLOCK, sizeof model), 0);
    EXPECT_EQ(std::memcmp(&valley, &VALLEY_BLOCK, sizeof valley), 0);
}

}  // namespace
}  // namespace zyr
