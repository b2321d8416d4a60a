#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/blocks_inversion.h"
#include "common/blocks_run.h"
#include "inversion/inversion_tables.h"
#include "inversion/kernels.h"
#include "inversion/least_squares.h"
#include "inversion/profile_model.h"

namespace zyr {
namespace {

void reset_blocks() {
    PROFILE_MODEL_BLOCK = {};
    EFFECT_PARAMETERS = {};
    RUN_CONTROL_BLOCK = {};
    SENSITIVITY_BLOCK = {};
}

TEST(Solver, KnownSolutionWithPivoting) {
    // A system whose natural pivots are zero, so that rows and columns must be exchanged.
    const int n = 5;
    const double a[5][5] = {{0, 2, 1, 0, 3}, {4, 0, 1, 2, 0}, {1, 1, 0, 5, 1}, {0, 3, 2, 1, 0}, {2, 0, 0, 1, 6}};
    const double x[5] = {0.5, -1.25, 2.0, 0.75, -0.4};
    NormalMatrix C{};
    for (int i = 1; i <= n; ++i) {
        double b = 0;
        for (int j = 1; j <= n; ++j) {
            C(i, j) = float(a[i - 1][j - 1]);
            b += a[i - 1][j - 1] * x[j - 1];
        }
        C(i, n + 1) = float(b);
    }
    Vec<float, 10> av{};
    av(6) = 9.0f;
    float rm = 0;
    EQUTN(C, n, av, 1.5f, rm);
    double sum = 0;
    for (int j = 1; j <= n; ++j) {
        EXPECT_NEAR(av(j), x[j - 1], 2e-6) << j;
        sum += av(j);
    }
    EXPECT_EQ(av(6), 9.0f);
    EXPECT_NEAR(rm, 1.5 - sum, 1e-6);

    // Full size, right-hand side in column 11.
    NormalMatrix D{};
    for (int i = 1; i <= 10; ++i) {
        D(i, i) = float(i);
        D(i, 11) = float(i * i);
    }
    D(1, 10) = 1.0f;
    EQUTN(D, 10, av, 0.0f, rm);
    for (int j = 2; j <= 10; ++j) EXPECT_FLOAT_EQ(av(j), float(j)) << j;
    EXPECT_FLOAT_EQ(av(1), 1.0f - 10.0f);
}

TEST(Solver, SingularExit) {
    struct Case { const char* what; std::vector<std::vector<float>> rows; };
    const Case cases[] = {
        {"all zero", {{0, 0, 0, 1}, {0, 0, 0, 2}, {0, 0, 0, 3}}},
        {"two equal rows", {{1, 2, 3, 1}, {1, 2, 3, 1}, {0, 1, 1, 2}}},
        {"zero column", {{1, 0, 3, 1}, {2, 0, 1, 1}, {4, 0, 2, 2}}},
    };
    for (const Case& c : cases) {
        NormalMatrix C{};
        for (int i = 1; i <= 3; ++i)
            for (int j = 1; j <= 4; ++j) C(i, j) = c.rows[i - 1][j - 1];
        Vec<float, 10> av{};
        av(1) = 5.0f;
        av(2) = 6.0f;
        av(3) = 7.0f;
        float rm = 4.0f;
        EQUTN(C, 3, av, 2.0f, rm);
        EXPECT_EQ(av(1), 0.0f) << c.what;
        EXPECT_EQ(rm, 0.0f) << c.what;
        if (c.rows[0][0] == 0) {  // the first stage exits before writing anything else
            EXPECT_EQ(av(2), 6.0f);
            EXPECT_EQ(av(3), 7.0f);
        }
    }
}

TEST(Solver, EqualPivotMagnitudesTakeTheFirstInRowThenColumnOrder) {
    // Systems with several entries of the largest magnitude. Taking the first of them, row by
    // row, gives the nearest floats of the exact solution here; taking the last one, or
    // scanning column by column, rounds at least one unknown differently.
    struct Case {
        const char* what;
        std::vector<std::vector<float>> rows;  // N rows of N coefficients and the right-hand side
        std::vector<double> exact;
    };
    const Case cases[] = {
        {"3 at (1,2) and -3 at (2,1)", {{0.5f, 3, -0.5f}, {-3, 1, 0.75f}}, {-11.0 / 38, -9.0 / 76}},
        {"1 at (1,2) and (2,1)", {{0.25f, 1, 2}, {1, 0.25f, 1}}, {8.0 / 15, 28.0 / 15}},
        {"3 at (2,2), (2,3) and -3 at (3,1)",
         {{0.375f, 1, 2, 0.375f}, {0.25f, 3, 3, 3}, {-3, 2, 1, -0.75f}},
         {27.0 / 23, 43.0 / 23, -89.0 / 92}},
    };
    for (const Case& c : cases) {
        const int n = int(c.exact.size());
        NormalMatrix C{};
        for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= n + 1; ++j) C(i, j) = c.rows[i - 1][j - 1];
        Vec<float, 10> av{};
        float rm = 0;
        EQUTN(C, n, av, 0.0f, rm);
        for (int j = 1; j <= n; ++j) EXPECT_EQ(av(j), float(c.exact[j - 1])) << c.what << " x" << j;
    }
}

TEST(NormalEquations, UsedPointsOfAllModes) {
    reset_blocks();
    ProfileModelBlock& p = PROFILE_MODEL_BLOCK;
    SensitivityBlock& s = SENSITIVITY_BLOCK;
    p.NCOEF = 2;
    p.FSTART = 10; p.FEND = 20;
    p.FXSTART = 15; p.FXEND = 25;
    p.FZSTART = 100; p.FZEND = 200;
    // Slot: frequency, O range, X range.
    struct Slot { float f, ro, rx, pco; };
    const Slot slots[] = {{10, 1.0f, 0, 0.1f}, {16, 2.0f, 3.0f, 0}, {21, 5.0f, 4.0f, 0}, {12, 0, 0, 0}, {30, 1, 1, 0}};
    for (int i = 1; i <= 5; ++i) {
        p.FQ(i) = slots[i - 1].f;
        p.RO(i) = slots[i - 1].ro;
        p.RX(i) = slots[i - 1].rx;
        p.PCO_V(i) = slots[i - 1].pco;
        for (int k = 1; k <= 10; ++k) {
            s.DPO(k, i) = float(i + k);
            s.DPX(k, i) = float(i * k);
            s.DPZ(k, i) = 100.0f;  // no Z point: window above every frequency
        }
    }
    // Used: O slots 1 and 2 (slot 3 above the O window, slot 4 without range), X slots 2, 3.
    NormalMatrix C{};
    C(3, 5) = 7.0f;
    ESTAB(C);
    auto dpo = [&](int k, int i) { return double(s.DPO(k, i)); };
    auto dpx = [&](int k, int i) { return double(s.DPX(k, i)); };
    for (int k = 1; k <= 2; ++k) {
        for (int j = 1; j <= 2; ++j) {
            const double want = dpo(k, 1) * dpo(j, 1) + dpo(k, 2) * dpo(j, 2) + dpx(k, 2) * dpx(j, 2) + dpx(k, 3) * dpx(j, 3);
            EXPECT_EQ(C(k, j), float(want)) << k << j;
        }
        const double rhs = (1.0 - 0.1f) * dpo(k, 1) + 2.0 * dpo(k, 2) + 3.0 * dpx(k, 2) + 4.0 * dpx(k, 3);
        EXPECT_NEAR(C(k, 3), rhs, 1e-4) << k;
    }
    EXPECT_EQ(C(3, 5), 0.0f);  // everything else cleared

    // No used point: an all-zero system, singular at the first stage.
    for (int i = 1; i <= 5; ++i) p.RO(i) = p.RX(i) = 0.0f;
    ESTAB(C);
    for (int j = 1; j <= 11; ++j)
        for (int i = 1; i <= 10; ++i) ASSERT_EQ(C(i, j), 0.0f);
    float rm = 1.0f;
    EQUTN(C, 2, p.A, 0.5f, rm);
    EXPECT_EQ(rm, 0.0f);
}

// Coefficients A of the profile s - RM = q(t) = sum_r c_r t^r (r = 1..n), from
// t T*_(m-1)(t) = sum_r CHEB_TO_POWER(r, m) t^r: an upper triangular system.
Vec<float, 10> coefficients_of(const std::vector<double>& c) {
    const int n = int(c.size());
    std::vector<double> a(n, 0.0);
    for (int r = n; r >= 1; --r) {
        double v = c[r - 1];
        for (int m = r + 1; m <= n; ++m) v -= CHEB_TO_POWER(r, m) * a[m - 1];
        a[r - 1] = v / CHEB_TO_POWER(r, r);
    }
    Vec<float, 10> out{};
    for (int i = 1; i <= n; ++i) out(i) = float(a[i - 1]);
    return out;
}

TEST(TurningPoints, SturmCountOnKnownPolynomials) {
    struct Case {
        const char* what;
        std::vector<double> q;  // s - RM in powers t^1 .. t^n
        int root;
    };
    const Case cases[] = {
        {"linear: monotonic", {-0.8}, 0},
        {"q' = t - 0.5", {-0.5, 0.5}, 1},
        {"q' = t + 0.5: no root in (0, 1]", {0.5, 0.5}, 0},
        {"q' = (t - 0.3)(t - 0.7)", {0.21, -0.5, 1.0 / 3}, 2},
        {"q' = (t - 1.5)(t + 0.5)", {-0.75, -0.5, 1.0 / 3}, 0},
        {"q' = (t - 0.25)(t^2 + 1)", {-0.25, 0.5, -0.25 / 3, 0.25}, 1},
        {"q' = (t - 0.2)(t - 0.45)(t - 0.9)", {-0.081, (0.09 + 0.18 + 0.405) / 2, -1.55 / 3, 0.25}, 3},
        {"q' = (t - 0.6)(t - 2)", {1.2, -1.3, 1.0 / 3}, 1},
        {"q' = -(t - 0.1)(t - 0.3)(t - 0.5)(t - 0.8)(t - 0.95): five roots",
         {}, 5},
    };
    for (const Case& c : cases) {
        std::vector<double> q = c.q;
        if (q.empty()) {  // expand the product of the last case
            std::vector<double> d = {-1.0};  // coefficients of q', t^0 upward
            for (double r : {0.1, 0.3, 0.5, 0.8, 0.95}) {
                std::vector<double> e(d.size() + 1, 0.0);
                for (size_t i = 0; i < d.size(); ++i) {
                    e[i + 1] += d[i];
                    e[i] -= r * d[i];
                }
                d = e;
            }
            for (size_t i = 0; i < d.size(); ++i) q.push_back(d[i] / double(i + 1));
        }
        reset_blocks();
        PROFILE_MODEL_BLOCK.NCOEF = int(q.size());
        PROFILE_MODEL_BLOCK.A = coefficients_of(q);
        int root = -9;
        CHECKH(root);
        EXPECT_EQ(root, c.root) << c.what;
    }
}

TEST(TurningPoints, ZeroSignsAtTheEnds) {
    struct Case { float a1, a2; int root; };
    // s - RM = a1 t + a2 (2t^2 - t); p1 = (a1 - a2) + 4 a2 t.
    const Case cases[] = {
        {-0.75f, 0.25f, 0},  // p1 = t - 1: zero at t = 1 next to a positive p2
        {0.25f, 0.25f, 1},   // p1 = t: zero at t = 0 counts as a change there
        {-1.0f, 0.0f, 0},    // constant slope
        {0.5f, 0.0f, 0},
        {0.0f, 0.25f, 1},    // p1 = t - 0.25
    };
    for (const Case& c : cases) {
        reset_blocks();
        PROFILE_MODEL_BLOCK.NCOEF = 2;
        PROFILE_MODEL_BLOCK.A(1) = c.a1;
        PROFILE_MODEL_BLOCK.A(2) = c.a2;
        int root = -9;
        CHECKH(root);
        EXPECT_EQ(root, c.root) << c.a1 << " " << c.a2;
    }
    // One coefficient, and higher coefficients that are zero.
    reset_blocks();
    PROFILE_MODEL_BLOCK.NCOEF = 1;
    PROFILE_MODEL_BLOCK.A(1) = 5.0f;
    PROFILE_MODEL_BLOCK.A(2) = 5.0f;
    int root = -9;
    CHECKH(root);
    EXPECT_EQ(root, 0);
    PROFILE_MODEL_BLOCK.NCOEF = 4;
    PROFILE_MODEL_BLOCK.A(2) = 0.0f;
    CHECKH(root);
    EXPECT_EQ(root, 0);
}

// Uniform field along the duct, no accepted profile: every kernel point carries FHSTART.
void set_x_band(float fs, float fe, float fh) {
    reset_blocks();
    ProfileModelBlock& p = PROFILE_MODEL_BLOCK;
    p.FSTART = fs; p.FEND = fe; p.FSTART2 = fs * fs; p.FEND2 = fe * fe;
    p.FXSTART = (fh + std::sqrt(fh * fh + 4 * fs * fs)) / 2;
    p.FXEND = (fh + std::sqrt(fh * fh + 4 * fe * fe)) / 2;
    p.FZSTART = p.FXSTART - fh;
    p.FZEND = p.FXEND - fh;
    RUN_CONTROL_BLOCK.FHSTART = fh;
    RUN_CONTROL_BLOCK.RISTART = 1.5707964f;
    RUN_CONTROL_BLOCK.DUCT_MODE = 1;
}

TEST(ModelRanges, WindowSkipStopAndResidual) {
    const float H = 0.3f, fs = 100.0f, fe = 200.0f, fh = 50.0f;
    set_x_band(fs, fe, fh);
    ProfileModelBlock& p = PROFILE_MODEL_BLOCK;
    p.NCOEF = 2;
    p.RM = H * std::log(fe / fs);
    p.A(1) = -p.RM;
    p.A(2) = 0.0f;
    // Slots: below the window, three inside (one without measured range), one above, then
    // one inside again that the pass never reaches.
    const float fq[] = {120.0f, 150.0f, 180.0f, 200.0f, 240.0f, 160.0f};
    const float rx[] = {0.1f, 0.5f, 0.0f, 0.9f, 1.0f, 0.6f};
    for (int i = 1; i <= 6; ++i) {
        p.FQ(i) = fq[i - 1];
        p.RX(i) = rx[i - 1];
        p.PPX(i) = 7.0f;
    }
    p.PCX_V(2) = 0.05f;
    RECAL_PPX();
    EXPECT_EQ(p.PPX(1), 0.0f);
    for (int i : {2, 3, 4}) {
        const double f = fq[i - 1];
        const double g = f * (f - fh);
        const double ref = H * (std::acosh(std::sqrt(g) / fs) + fh / (2 * (f - fh)) * std::sqrt(1 - fs * fs / g));
        EXPECT_NEAR(p.PPX(i) / ref, 1.0, 3e-5) << i;
    }
    EXPECT_EQ(p.PPX(5), 0.0f);
    EXPECT_EQ(p.PPX(6), 0.0f);

    CAL_ERR_PER_POINT();
    const double want = (std::fabs(0.5 - p.PPX(2) - 0.05) + std::fabs(0.9 - p.PPX(4))) / 2;
    EXPECT_NEAR(p.ERR_PER_POINT, want, 1e-6);

    // The O model ranges are not recomputed on a ducted trace.
    p.PPO(1) = 3.0f;
    RECAL_PPO();
    EXPECT_EQ(p.PPO(1), 3.0f);
}

TEST(ModelRanges, NoUsedPointGivesZeroResidual) {
    set_x_band(100.0f, 200.0f, 50.0f);
    PROFILE_MODEL_BLOCK.ERR_PER_POINT = 5.0f;
    PROFILE_MODEL_BLOCK.FQ(1) = 150.0f;  // inside, but no measured range
    CAL_ERR_PER_POINT();
    EXPECT_EQ(PROFILE_MODEL_BLOCK.ERR_PER_POINT, 0.0f);
}

TEST(ExtendProfile, SameProfileOnLongerBand) {
    const float fs = 80.0f, fm = 260.0f, rm = 0.9f;
    const Vec<float, 10> base = [] {
        Vec<float, 10> a{};
        const float v[] = {-0.7f, 0.12f, -0.05f, 0.02f, -0.01f, 0.006f, -0.004f, 0.002f, -0.001f, 0.0005f};
        for (int i = 1; i <= 10; ++i) a(i) = v[i - 1];
        return a;
    }();
    for (int n : {1, 2, 4, 7, 10}) {
        for (float fnew : {79.0f, 70.0f, 60.0f}) {
            Vec<float, 10> anew{};
            anew(10) = n < 10 ? 42.0f : 0.0f;
            EXTEND_PROFILE(fs, fm, n, base, fnew, anew);
            if (n < 10) {
                EXPECT_EQ(anew(10), 42.0f);
            }
            for (float f : {fs, 100.0f, 150.0f, 200.0f, fm}) {
                const float s_old = profile_series(n, fs, fm, rm, base, f);
                const float s_new = profile_series(n, fnew, fm, rm, anew, f);
                // The powers of the scale factor are held in single precision; with ten terms
                // their rounding meets coefficients of order 1e6 in the conversion.
                EXPECT_NEAR(s_new, s_old, n <= 7 ? 2e-6f : 1e-4f) << n << " " << fnew << " " << f;
            }
        }
        // Same start: the same coefficients.
        Vec<float, 10> same{};
        EXTEND_PROFILE(fs, fm, n, base, fs, same);
        for (int i = 1; i <= n; ++i) EXPECT_NEAR(same(i), base(i), 1e-6f) << n << " " << i;
    }
}

}  // namespace
}  // namespace zyr

namespace zyr {
namespace {

TEST(CoefficientFit, ExponentialProfileRecoveredFromItsVirtualRanges) {
    // Virtual ranges of an exponential profile in a uniform field along the duct, by the
    // closed form; the fit of one and of three coefficients gives back the profile.
    const float H = 0.25f, fs = 90.0f, fe = 240.0f, fh = 60.0f;
    for (int ncoef : {1, 3}) {
        set_x_band(fs, fe, fh);
        ProfileModelBlock& p = PROFILE_MODEL_BLOCK;
        p.NCOEF = ncoef;
        for (int i = 1; i <= 40; ++i) {
            const double f = p.FXSTART + (p.FXEND - p.FXSTART) * (i + 2) / 42.0;
            const double g = f * (f - fh);
            p.FQ(i) = float(f);
            p.RX(i) = float(H * (std::acosh(std::sqrt(g) / fs) + fh / (2 * (f - fh)) * std::sqrt(1 - fs * fs / g)));
        }
        SIKX();
        NormalMatrix c{};
        ESTAB(c);
        EQUTN(c, ncoef, p.A, 0.0f, p.RM);
        const float rm = H * std::log(fe / fs);
        EXPECT_NEAR(p.RM, rm, 2e-4f * rm) << ncoef;
        EXPECT_NEAR(p.A(1), -rm, 2e-4f * rm) << ncoef;
        for (int j = 2; j <= ncoef; ++j) EXPECT_NEAR(p.A(j), 0.0f, 2e-4f * rm) << j;
        int root = -1;
        CHECKH(root);
        EXPECT_EQ(root, 0);
    }
}

}  // namespace
}  // namespace zyr
