#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "common/blocks_inversion.h"
#include "common/blocks_run.h"
#include "inversion/inversion_tables.h"
#include "inversion/kernels.h"

namespace zyr {
namespace {

constexpr float kAlongField = 1.5707964f;

TEST(GaussLegendre16, QuotedValuesAndExactness) {
    EXPECT_FLOAT_EQ(GL16_NODES(1), 0.0052995323f);
    EXPECT_FLOAT_EQ(GL16_NODES(2), 0.027712489f);
    EXPECT_FLOAT_EQ(GL16_NODES(8), 0.45249376f);
    EXPECT_FLOAT_EQ(GL16_NODES(9), 0.5475063f);
    EXPECT_FLOAT_EQ(GL16_NODES(16), 0.9947005f);
    EXPECT_FLOAT_EQ(GL16_WEIGHTS(1), 0.01357623f);
    EXPECT_FLOAT_EQ(GL16_WEIGHTS(16), 0.01357623f);
    EXPECT_FLOAT_EQ(GL16_WEIGHTS(8), 0.0947253f);
    EXPECT_FLOAT_EQ(GL16_WEIGHTS(9), 0.0947253f);
    EXPECT_FLOAT_EQ(GL16_NODES_SQ(1), 2.8085045e-05f);
    EXPECT_FLOAT_EQ(GL16_NODES_SQ(16), 0.989429f);
    for (int k = 1; k <= 16; ++k) {
        EXPECT_LT(GL16_NODES(k), k < 16 ? GL16_NODES(k + 1) : 1.0f);
        EXPECT_NEAR(GL16_NODES(k) + GL16_NODES(17 - k), 1.0f, 1.2e-7f);
        EXPECT_EQ(GL16_WEIGHTS(k), GL16_WEIGHTS(17 - k));
        EXPECT_NEAR(GL16_NODES_SQ(k), double(GL16_NODES(k)) * GL16_NODES(k), 2e-7 * GL16_NODES_SQ(k));
    }
    // The rule integrates every polynomial up to degree 31 exactly.
    for (int m = 0; m <= 31; ++m) {
        double s = 0;
        for (int k = 1; k <= 16; ++k) s += GL16_WEIGHTS(k) * std::pow(double(GL16_NODES(k)), m);
        EXPECT_NEAR(s, 1.0 / (m + 1), 2e-7) << m;
    }
}

// u T*_(n-1)(u) by its trigonometric definition, and its derivative by differences.
double basis(int n, double u) { return u * std::cos((n - 1) * std::acos(2 * u - 1)); }
double basis_slope(int n, double u) {
    const double h = 1e-5;
    return (8 * (basis(n, u + h) - basis(n, u - h)) - (basis(n, u + 2 * h) - basis(n, u - 2 * h))) / (12 * h);
}

TEST(BasisDerivativeTable, QuotedRowsAndDefinition) {
    const float row9[] = {294912, -1048576, 1490944, -1081344, 422400, -86016, 8064, -256, 1};
    const float row10[] = {1310720, -5308416, 8847360, -7827456, 3953664, -1140480, 177408, -12960, 324, -1};
    const float row5[] = {640, -1024, 480, -64, 1};
    for (int m = 1; m <= 10; ++m) {
        EXPECT_EQ(CHEB_DERIV_TABLE(10, m), row10[m - 1]);
        EXPECT_EQ(CHEB_DERIV_TABLE(9, m), m <= 9 ? row9[m - 1] : 0.0f);
        EXPECT_EQ(CHEB_DERIV_TABLE(5, m), m <= 5 ? row5[m - 1] : 0.0f);
    }
    EXPECT_EQ(CHEB_DERIV_TABLE(1, 1), 1.0f);
    EXPECT_EQ(CHEB_DERIV_TABLE(2, 1), 4.0f);
    EXPECT_EQ(CHEB_DERIV_TABLE(2, 2), -1.0f);
    // Every row (6 to 8 included) is the derivative of u T*_(N-1)(u): evaluated exactly in
    // double precision it matches the trigonometric definition.
    for (int n = 1; n <= 10; ++n) {
        for (double u : {0.05, 0.3, 0.5, 0.77, 0.95}) {
            double v = 0;
            for (int m = 1; m <= n; ++m) v = v * u + CHEB_DERIV_TABLE(n, m);
            EXPECT_NEAR(v, basis_slope(n, u), 1e-6 * (1 + 2 * (n - 1) * (n - 1))) << n << " " << u;
        }
        for (int m = n + 1; m <= 10; ++m) EXPECT_EQ(CHEB_DERIV_TABLE(n, m), 0.0f);
    }
}

TEST(BasisDerivative, EndValues) {
    for (int n = 1; n <= 10; ++n) {
        EXPECT_EQ(DTST(0.0f, n), n % 2 == 1 ? 1.0f : -1.0f) << n;
        EXPECT_EQ(DTST(1.0f, n), float(1 + 2 * (n - 1) * (n - 1))) << n;
    }
    for (float u : {-0.5f, 0.0f, 0.3f, 2.0f}) EXPECT_EQ(DTST(u, 1), 1.0f);
    EXPECT_NEAR(DTST(0.3f, 4), basis_slope(4, 0.3), 1e-5);
}

// Profile band and field for the kernel tests: no accepted profile yet, so every point of a
// kernel carries the start gyrofrequency and angle.
void set_band(float fs, float fe, float fh, float ri, int ncoef) {
    PROFILE_MODEL_BLOCK = {};
    EFFECT_PARAMETERS = {};
    RUN_CONTROL_BLOCK = {};
    SENSITIVITY_BLOCK = {};
    ProfileModelBlock& p = PROFILE_MODEL_BLOCK;
    p.NCOEF = ncoef;
    p.FSTART = fs;
    p.FEND = fe;
    p.FSTART2 = fs * fs;
    p.FEND2 = fe * fe;
    p.FXSTART = (fh + std::sqrt(fh * fh + 4 * fs * fs)) / 2;
    p.FXEND = (fh + std::sqrt(fh * fh + 4 * fe * fe)) / 2;
    p.FZSTART = p.FXSTART - fh;
    p.FZEND = p.FXEND - fh;
    RUN_CONTROL_BLOCK.FHSTART = fh;
    RUN_CONTROL_BLOCK.RISTART = ri;
}

// Exponential profile fN = FSTART exp(s/H) in a uniform field along the duct:
// R' = H [acosh(sqrt(g)/FSTART) + c sqrt(1 - FSTART^2/g)] with g = f (f -+ fH) and
// c = +-fH/(2 (f -+ fH)) for the X and Z modes; without field R' = H acosh(f/FSTART).
double closed_form(char mode, double f, double fs, double fh, double H) {
    if (mode == 'O') return H * std::acosh(f / fs);
    const double g = mode == 'X' ? f * (f - fh) : f * (f + fh);
    const double c = mode == 'X' ? fh / (2 * (f - fh)) : -fh / (2 * (f + fh));
    return H * (std::acosh(std::sqrt(g) / fs) + c * std::sqrt(1 - fs * fs / g));
}

// Sounding frequency of a mode that reflects where the plasma frequency is fn.
float mode_frequency(char mode, float fn, float fh) {
    if (mode == 'O') return fn;
    const float root = std::sqrt(fh * fh + 4 * fn * fn);
    return mode == 'X' ? (fh + root) / 2 : (root - fh) / 2;
}

float exponential_range(char mode, float f, float fs, float fe, float fh, float H) {
    set_band(fs, fe, mode == 'O' ? 0.0f : fh, mode == 'O' ? 0.5f : kAlongField, 1);
    float dp = 0;
    if (mode == 'X') { SIKXFK(f); dp = SENSITIVITY_BLOCK.DPKX(1); }
    if (mode == 'Z') { SIKZFK(f); dp = SENSITIVITY_BLOCK.DPKZ(1); }
    if (mode == 'O') { SIKOFK(f); dp = SENSITIVITY_BLOCK.DPKO(1); }
    return -H * std::log(fe / fs) * dp;
}

TEST(Kernels, ExponentialProfileClosedForms) {
    const float H = 0.3f, fs = 100.0f, fh = 50.0f;
    for (float ratio : {1.5f, 2.0f, 3.0f, 3.6f}) {
        const float fe = fs * ratio;
        for (char mode : {'O', 'X', 'Z'}) {
            for (float q : {0.1f, 0.5f, 0.9f, 1.0f}) {
                const float f = mode_frequency(mode, fs + q * (fe - fs), fh);
                const double ref = closed_form(mode, f, fs, mode == 'O' ? 0.0 : fh, H);
                const double got = exponential_range(mode, f, fs, fe, fh, H);
                // Close to the start the span of fN^2 is small against fN^2 itself, and the
                // single-precision nodes lose digits there.
                EXPECT_NEAR(got / ref, 1.0, q < 0.3f ? 2e-4 : 3e-5) << mode << " ratio " << ratio << " q " << q;
            }
        }
    }
}

TEST(Kernels, ReflectionAboveBandIsIntegratedToTheEnd) {
    // X reflection beyond FEND: the integral stops at FEND^2, where the wave still propagates.
    const float H = 0.3f, fs = 100.0f, fe = 200.0f, fh = 50.0f, f = 260.0f;
    set_band(fs, fe, fh, kAlongField, 1);
    SIKXFK(f);
    const double g = double(f) * (f - fh), c = fh / (2.0 * (f - fh));
    const double x0 = double(fs) * fs / g, x1 = double(fe) * fe / g;
    const double ref = H * (std::atanh(std::sqrt(1 - x0)) - std::atanh(std::sqrt(1 - x1)) +
                            c * (std::sqrt(1 - x0) - std::sqrt(1 - x1)));
    EXPECT_NEAR(-H * std::log(fe / fs) * SENSITIVITY_BLOCK.DPKX(1) / ref, 1.0, 1e-5);

    // The same for a Z reflection beyond FEND; its group index has the opposite correction.
    const float fz = 230.0f;
    set_band(fs, fe, fh, kAlongField, 1);
    SIKZFK(fz);
    const double gz = double(fz) * (fz + fh), cz = -fh / (2.0 * (fz + fh));
    const double z0 = double(fs) * fs / gz, z1 = double(fe) * fe / gz;
    const double zref = H * (std::atanh(std::sqrt(1 - z0)) - std::atanh(std::sqrt(1 - z1)) +
                             cz * (std::sqrt(1 - z0) - std::sqrt(1 - z1)));
    EXPECT_NEAR(-H * std::log(fe / fs) * SENSITIVITY_BLOCK.DPKZ(1) / zref, 1.0, 1e-5);
}

// Group path of a general profile by the definition R' = integral of mu' ds, with
// s(fN) from the trigonometric basis and ds by differences: X mode along the field.
double x_group_path(const Vec<float, 10>& a, int n, double rm, double fs, double fe, double fh, double f) {
    const double g = f * (f - fh);
    const double top = std::min(g, fe * fe);
    const double span = top - fs * fs;
    const double L = std::log(fs / fe);
    auto cheb = [](int k, double x) {  // T_k(x), also just outside [-1, 1]
        if (x > 1) return std::cosh(k * std::acosh(x));
        if (x < -1) return (k % 2 ? -1 : 1) * std::cosh(k * std::acosh(-x));
        return std::cos(k * std::acos(x));
    };
    auto s_of = [&](double fn2) {
        const double t = std::log(std::sqrt(fn2) / fe) / L;
        double sum = 0;
        for (int i = 1; i <= n; ++i) sum += a(i) * cheb(i - 1, 2 * t - 1);
        return rm + t * sum;
    };
    // Integrand in v, fN^2 = top - span v^2: mu' ds/dv, with the 1/sqrt(1 - Xc) singularity
    // taken out by the factor v.
    auto integrand = [&](double v) {
        const double fn2 = top - span * v * v;
        const double xc = fn2 / g;
        const double v_over_root = top == g ? std::sqrt(g / span) : v / std::sqrt(1 - xc);
        const double h = 1e-6 * fn2;
        const double ds_dfn2 = (s_of(fn2 + h) - s_of(fn2 - h)) / (2 * h);
        return (1 + 0.5 * xc * fh / (f - fh)) * v_over_root * ds_dfn2 * 2 * span;
    };
    const int m = 2000;  // Simpson
    double sum = integrand(0) + integrand(1);
    for (int i = 1; i < m; ++i) sum += (i % 2 ? 4 : 2) * integrand(double(i) / m);
    return sum / (3.0 * m);
}

TEST(Kernels, GeneralProfileMatchesGroupPathIntegral) {
    const float fs = 100.0f, fe = 250.0f, fh = 40.0f;
    set_band(fs, fe, fh, kAlongField, 4);
    Vec<float, 10> a{};
    a(1) = -0.6f; a(2) = 0.08f; a(3) = -0.02f; a(4) = 0.01f;
    const double rm = 0.7;
    for (float f : {140.0f, 180.0f, 240.0f, 300.0f}) {
        SIKXFK(f);
        double model = 0;
        for (int j = 1; j <= 4; ++j) model += a(j) * SENSITIVITY_BLOCK.DPKX(j);
        const double ref = x_group_path(a, 4, rm, fs, fe, fh, f);
        EXPECT_NEAR(model / ref, 1.0, 5e-5) << f;
    }
}

TEST(Kernels, RowsOnlyInsideWindowAndBelowCoefficientCount) {
    const float fs = 100.0f, fe = 200.0f, fh = 50.0f;
    set_band(fs, fe, fh, 1.2f, 3);  // oblique, so that the O mode propagates too
    ProfileModelBlock& p = PROFILE_MODEL_BLOCK;
    const float fq[] = {90.0f, p.FXSTART, 150.0f, p.FXEND, 230.0f, 170.0f};
    for (int i = 0; i < 6; ++i) p.FQ(i + 1) = fq[i];
    SENSITIVITY_BLOCK.DPX(5, 2) = 9.0f;  // stale entries are cleared
    SENSITIVITY_BLOCK.DPX(1, 400) = 9.0f;
    SIKX();
    const Vec<float, 10> none{};
    for (int i = 1; i <= kMaxFitPoints; ++i) {
        const bool inside = (i >= 2 && i <= 4) || i == 6;
        Vec<float, 10> row = none;
        if (inside) {
            SIKXFK(p.FQ(i));
            row = SENSITIVITY_BLOCK.DPKX;
        }
        for (int j = 1; j <= 10; ++j) {
            const float want = inside && j <= 3 ? row(j) : 0.0f;
            ASSERT_EQ(SENSITIVITY_BLOCK.DPX(j, i), want) << i << " " << j;
        }
    }
    // Each builder uses its own window: O [100, 200], Z [78.1, 176.6]. The point at FXSTART
    // has an empty span (a zero row); the others inside have rows.
    const bool x_rows[] = {false, false, true, true, false, true};
    const bool o_rows[] = {false, true, true, false, false, true};
    const bool z_rows[] = {true, true, true, false, false, true};
    SIKO();
    SIKZ();
    for (int i = 1; i <= 6; ++i) {
        EXPECT_EQ(SENSITIVITY_BLOCK.DPX(1, i) != 0.0f, x_rows[i - 1]) << i;
        EXPECT_EQ(SENSITIVITY_BLOCK.DPO(1, i) != 0.0f, o_rows[i - 1]) << i;
        EXPECT_EQ(SENSITIVITY_BLOCK.DPZ(1, i) != 0.0f, z_rows[i - 1]) << i;
    }
}

TEST(Kernels, EmptySpansGiveZeroRows) {
    const float fs = 100.0f, fe = 200.0f, fh = 50.0f;
    struct Case { const char* what; char mode; float f; };
    const Case cases[] = {
        {"O below the start", 'O', 90.0f},
        {"O at the start", 'O', 100.0f},
        {"X at the gyrofrequency", 'X', 50.0f},
        {"X below the gyrofrequency", 'X', 30.0f},
        {"X reflecting below the start", 'X', 120.0f},
        {"Z reflecting below the start", 'Z', 70.0f},
    };
    for (const Case& c : cases) {
        set_band(fs, fe, fh, kAlongField, 3);
        Vec<float, 10>& dpk = c.mode == 'O' ? SENSITIVITY_BLOCK.DPKO
                              : c.mode == 'X' ? SENSITIVITY_BLOCK.DPKX : SENSITIVITY_BLOCK.DPKZ;
        dpk(1) = dpk(3) = dpk(4) = 5.0f;
        if (c.mode == 'O') SIKOFK(c.f);
        if (c.mode == 'X') SIKXFK(c.f);
        if (c.mode == 'Z') SIKZFK(c.f);
        EXPECT_EQ(dpk(1), 0.0f) << c.what;
        EXPECT_EQ(dpk(3), 0.0f) << c.what;
        EXPECT_EQ(dpk(4), 5.0f) << c.what;  // beyond NCOEF: untouched
    }
}

TEST(Kernels, BandKernelBetweenTwoFrequencies) {
    const float H = 0.3f, fs = 100.0f, fm = 160.0f;
    set_band(fs, fm, 0.0f, 0.5f, 1);
    for (int j = 1; j <= 10; ++j) SENSITIVITY_BLOCK.DPKO(j) = 3.0f;
    SIKOP(fs, fm, std::nextafter(fm, 0.0f));
    for (int j = 1; j <= 10; ++j) EXPECT_EQ(SENSITIVITY_BLOCK.DPKO(j), 0.0f);
    // Over the whole band: H [acosh(F/FS) - acosh(F/FM)] for an exponential profile.
    const float F = 240.0f;
    SIKOP(fs, fm, F);
    const double ref = H * (std::acosh(double(F) / fs) - std::acosh(double(F) / fm));
    EXPECT_NEAR(-H * std::log(fm / fs) * SENSITIVITY_BLOCK.DPKO(1) / ref, 1.0, 1e-5);
    EXPECT_EQ(SENSITIVITY_BLOCK.DPKO(2), 0.0f);
    // F = FM is not below the band: the wave reflects at its top.
    SIKOP(fs, fm, fm);
    EXPECT_NEAR(-H * std::log(fm / fs) * SENSITIVITY_BLOCK.DPKO(1) / (H * std::acosh(double(fm) / fs)), 1.0, 1e-5);

    // Several coefficients: the profile variable of each node runs from 0 at FM to 1 at FS.
    // Reference: the group path F/sqrt(F^2 - fN^2) ds of the series s(fN) over the band.
    PROFILE_MODEL_BLOCK.NCOEF = 3;
    const double a[] = {-0.2, 0.05, -0.03};
    const double L = std::log(double(fs) / fm);
    auto s_of = [&](double fn) {
        const double t = std::log(fn / fm) / L;
        const double x = 2 * t - 1;  // T_0, T_1, T_2 at x, also just outside [-1, 1]
        return t * (a[0] + a[1] * x + a[2] * (2 * x * x - 1));
    };
    const double Fo = 200.0;
    const int m = 2000;  // Simpson in fN; the integrand is smooth for F above the band
    auto integrand = [&](double fn) {
        const double h = 1e-5 * fn;
        return Fo / std::sqrt(Fo * Fo - fn * fn) * (s_of(fn + h) - s_of(fn - h)) / (2 * h);
    };
    double path = integrand(fs) + integrand(fm);
    for (int i = 1; i < m; ++i) path += (i % 2 ? 4 : 2) * integrand(fs + (fm - fs) * double(i) / m);
    path *= (fm - fs) / (3.0 * m);
    const float Ff = float(Fo);
    SIKOP(fs, fm, Ff);
    double model = 0;
    for (int j = 1; j <= 3; ++j) model += a[j - 1] * SENSITIVITY_BLOCK.DPKO(j);
    EXPECT_NEAR(model / path, 1.0, 2e-5);
}

}  // namespace
}  // namespace zyr
