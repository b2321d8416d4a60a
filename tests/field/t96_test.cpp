// T96_01: coefficient tables, the model dipole, physical invariants of every module
// (divergence, curl, continuity across blending bands, symmetries), the magnetopause and the
// field outside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "field/external_models.h"
#include "field/t96/t96_internal.h"

namespace zyr {
namespace {

using namespace t96;

struct V3 {
    double x, y, z;
};
using FieldFn = std::function<V3(double, double, double)>;

double norm(const V3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// Jacobian J[i][j] = dB_i/dx_j by central differences.
void jacobian(const FieldFn& f, double x, double y, double z, double h, double J[3][3]) {
    for (int j = 0; j < 3; ++j) {
        double p[3] = {x, y, z}, m[3] = {x, y, z};
        p[j] += h;
        m[j] -= h;
        const V3 a = f(p[0], p[1], p[2]);
        const V3 b = f(m[0], m[1], m[2]);
        J[0][j] = (a.x - b.x) / (2 * h);
        J[1][j] = (a.y - b.y) / (2 * h);
        J[2][j] = (a.z - b.z) / (2 * h);
    }
}

double largest(const double J[3][3]) {
    double m = 0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m = std::fmax(m, std::fabs(J[i][j]));
    return m;
}

// Divergence and curl magnitude relative to the largest gradient component.
double rel_divergence(const FieldFn& f, double x, double y, double z, double h = 1e-4) {
    double J[3][3];
    jacobian(f, x, y, z, h, J);
    return std::fabs(J[0][0] + J[1][1] + J[2][2]) / largest(J);
}
double rel_curl(const FieldFn& f, double x, double y, double z, double h = 1e-4) {
    double J[3][3];
    jacobian(f, x, y, z, h, J);
    const double c = std::fabs(J[2][1] - J[1][2]) + std::fabs(J[0][2] - J[2][0]) + std::fabs(J[1][0] - J[0][1]);
    return c / largest(J);
}

// The model's modules as functions of position, for a fixed tilt.
FieldFn dipshld(double ps) {
    return [=](double x, double y, double z) { V3 b; DIPSHLD(ps, x, y, z, b.x, b.y, b.z); return b; };
}
FieldFn tail_system(double ps, int which) {
    return [=](double x, double y, double z) {
        double b[9];
        TAILRC96(std::sin(ps), x, y, z, b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8]);
        return V3{b[3 * which], b[3 * which + 1], b[3 * which + 2]};
    };
}
FieldFn birk1(double ps) {
    return [=](double x, double y, double z) { V3 b; BIRK1TOT_02(ps, x, y, z, b.x, b.y, b.z); return b; };
}
FieldFn birk2(double ps) {
    return [=](double x, double y, double z) { V3 b; BIRK2TOT_02(ps, x, y, z, b.x, b.y, b.z); return b; };
}
FieldFn intercon() {
    return [](double x, double y, double z) { V3 b; INTERCON(x, y, z, b.x, b.y, b.z); return b; };
}

struct Params {
    float pdyn, dst, by, bz;
};
Vec<float, 10> parmod(const Params& p) {
    Vec<float, 10> v{};
    v(1) = p.pdyn;
    v(2) = p.dst;
    v(3) = p.by;
    v(4) = p.bz;
    return v;
}
V3 t96(const Params& p, float ps, float x, float y, float z) {
    float bx, by, bz;
    T96_01(0, parmod(p), ps, x, y, z, bx, by, bz);
    return {bx, by, bz};
}

// ---------------------------------------------------------------------------------------------

struct TableCase {
    const char* name;
    const double* data;
    int size;
    bool single;                  // published decimals rounded to float, widened
    std::vector<double> quoted;   // first two and last two entries as stored
};

std::vector<double> read_table(const std::string& path, int& count) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);  // "# NAME: <count> values"
    count = std::atoi(line.substr(line.find(':') + 1).c_str());
    std::vector<double> v;
    while (std::getline(in, line))
        if (!line.empty()) v.push_back(std::strtod(line.c_str(), nullptr));
    return v;
}

TEST(T96Tables, CountsValuesAndQuotedEntries) {
    const std::vector<TableCase> cases = {
        {"T96_DIPSHLD_PERP_COEFFS", T96_DIPSHLD_PERP_COEFFS.data(), 12, true,
         {0.24776999652385712, -27.003000259399414, 4.579800128936768, 2.1695001125335693}},
        {"T96_DIPSHLD_PARA_COEFFS", T96_DIPSHLD_PARA_COEFFS.data(), 12, true,
         {-0.6538500189781189, -18.06100082397461, 4.513999938964844, 2.1558001041412354}},
        {"T96_INTERCON_COEFFS", T96_INTERCON_COEFFS.data(), 15, true,
         {-8.411078453063965, 5932255.0, 1015.645751953125, 1553.4931640625}},
        {"T96_RC_SHIELD_COEFFS", T96_RC_SHIELD_COEFFS.data(), 48, true,
         {-3.0876996517181396, 3.51625919342041, 3.5803072452545166, 14.642986297607422}},
        {"T96_TAIL2_SHIELD_COEFFS", T96_TAIL2_SHIELD_COEFFS.data(), 48, true,
         {0.8747515082359314, -0.91168212890625, 9.313492774963379, 57.182403564453125}},
        {"T96_TAIL3_SHIELD_COEFFS", T96_TAIL3_SHIELD_COEFFS.data(), 48, true,
         {-19091.951171875, -3011.614013671875, 65.83385467529297, 266.29486083984375}},
        {"T96_R1_INNER_COEFFS", T96_R1_INNER_COEFFS.data(), 26, true,
         {-0.0009115820284932852, -0.0037665399722754955, -89.55870056152344, 23.28059959411621}},
        {"T96_R1_OUTER_COEFFS", T96_R1_OUTER_COEFFS.data(), 79, true,
         {6.041329860687256, 0.30541500449180603, -0.013431999832391739, -0.026322200894355774}},
        {"T96_R1_SHIELD_COEFFS", T96_R1_SHIELD_COEFFS.data(), 80, true,
         {1.174198031425476, -1.463820457458496, 9.69118595123291, 591.8280639648438}},
        {"T96_R2_SHIELD_COEFFS", T96_R2_SHIELD_COEFFS.data(), 24, true,
         {-111.63713836669922, 124.54026794433594, 12.710234642028809, 12.839666366577148}},
        {"T96_R2_SHEET_COEFFS", T96_R2_SHEET_COEFFS.data(), 264, false, {8.0719, -7.39582, 0.031875, 0.053875}},
    };
    for (const TableCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.data[0], c.quoted[0]);
        EXPECT_EQ(c.data[1], c.quoted[1]);
        EXPECT_EQ(c.data[c.size - 2], c.quoted[2]);
        EXPECT_EQ(c.data[c.size - 1], c.quoted[3]);
        int count = 0;
        const std::vector<double> published =
            read_table(std::string(ZYR_TEST_DATA_DIR) + "/models/" + c.name + ".txt", count);
        ASSERT_EQ(count, c.size);
        ASSERT_EQ(int(published.size()), c.size);
        for (int i = 0; i < c.size; ++i) {
            const double want = c.single ? double(float(published[i])) : published[i];
            EXPECT_EQ(c.data[i], want) << "entry " << i + 1;
        }
    }
}

TEST(T96Tables, RegionTwoSheetPartsAsQuoted) {
    const Vec<double, 264>& t = T96_R2_SHEET_COEFFS;
    // a(n) = t(n), b(n) = t(80 + n), c(n) = t(160 + n), then PX, PY, PZ.
    EXPECT_EQ(t(80), 219.946);
    EXPECT_EQ(t(81), -9.08427);
    EXPECT_EQ(t(160), -178.605);
    EXPECT_EQ(t(161), 1167.61);
    EXPECT_EQ(t(240), 216.632);
    EXPECT_EQ(t(7), 13.1154);  // exact, like the rest of this table
    const double px[8] = {-19.0969, -9.28828, -0.129687, 5.58594, 22.5055, 0.048375, 0.0396953, 0.0579023};
    const double py[8] = {-13.675, -6.70625, 2.31875, 11.4062, 20.4562, 0.047875, 0.036375, 0.05675};
    const double pz[8] = {-16.7125, -16.4625, -0.1625, 5.1, 23.7125, 0.0355625, 0.031875, 0.053875};
    for (int i = 1; i <= 8; ++i) {
        EXPECT_EQ(t(240 + i), px[i - 1]) << i;
        EXPECT_EQ(t(248 + i), py[i - 1]) << i;
        EXPECT_EQ(t(256 + i), pz[i - 1]) << i;
    }
}

// ---------------------------------------------------------------------------------------------

TEST(T96Dipole, QuotedValuesAndTiltCache) {
    float bx, by, bz;
    DIPOLE(0.0f, 0.0f, 0.0f, 1.0f, bx, by, bz);
    EXPECT_EQ(bz, -61148.0f);
    EXPECT_EQ(bx, 0.0f);
    DIPOLE(0.0f, 1.0f, 0.0f, 0.0f, bx, by, bz);
    EXPECT_EQ(bz, 30574.0f);

    // A tilt within 1e-5 of the cached one reuses the cached sine and cosine.
    float ax, ay, az;
    DIPOLE(0.3f, 2.0f, 1.0f, 1.5f, ax, ay, az);
    DIPOLE(0.300005f, 2.0f, 1.0f, 1.5f, bx, by, bz);
    EXPECT_EQ(ax, bx);
    EXPECT_EQ(ay, by);
    EXPECT_EQ(az, bz);
    // A larger change refreshes them: the field turns with the tilt.
    DIPOLE(0.31f, 2.0f, 1.0f, 1.5f, bx, by, bz);
    EXPECT_NE(ax, bx);
    // The cached tilt is not moved by a reuse: after 0.3 and 0.300006, a tilt of 0.300012 is
    // more than 1e-5 from the cached 0.3 and gets its own sine and cosine.
    DIPOLE(0.3f, 2.0f, 1.0f, 1.5f, ax, ay, az);
    DIPOLE(0.300006f, 2.0f, 1.0f, 1.5f, ax, ay, az);
    DIPOLE(0.300012f, 2.0f, 1.0f, 1.5f, ax, ay, az);
    DIPOLE(1.0f, 2.0f, 1.0f, 1.5f, bx, by, bz);
    DIPOLE(0.300012f, 2.0f, 1.0f, 1.5f, bx, by, bz);
    EXPECT_EQ(ax, bx);
    EXPECT_EQ(az, bz);
}

// ---------------------------------------------------------------------------------------------
// Divergence and curl.

// Points inside the magnetopause, off the current sheets, and away from the Region-1 and
// Region-2 blending bands (where the interpolated field is not divergence-free by design).
const V3 kInside[] = {{5, 3, 2}, {-10, 4, -3}, {-5, 8, -6}, {7, 0.5, -1}, {0.5, 3, -2}, {-20, -5, 1}, {-4, -2, 5}};

TEST(T96Modules, EveryModuleIsDivergenceFree) {
    for (double ps : {0.0, 0.4, -0.25}) {
        const std::vector<std::pair<const char*, FieldFn>> modules = {
            {"dipole shielding", dipshld(ps)},   {"ring current", tail_system(ps, 0)},
            {"tail mode 2", tail_system(ps, 1)}, {"tail mode 3", tail_system(ps, 2)},
            {"interconnection", intercon()},
        };
        for (const auto& [name, f] : modules)
            for (const V3& p : kInside) EXPECT_LT(rel_divergence(f, p.x, p.y, p.z), 2e-6) << name << " tilt " << ps;
    }
}

TEST(T96Modules, BirkelandFieldsAreDivergenceFreeOutsideTheirBands) {
    // Region 1: outside its bands the field is a weighted sum of dipole, loop and conical
    // fields. Region 2: the outer and inner representations are exactly divergence-free.
    const struct {
        double ps;
        V3 p;
    } r1[] = {{0.0, {5, 3, 2}}, {0.0, {-10, 4, -3}}, {0.0, {0.5, 3, -2}}, {0.4, {2, -1, 4}},
              {0.4, {-5, 8, -6}}, {-0.4, {7, 0.5, -1}}, {0.0, {-30, 2, 0.5}}};
    for (const auto& c : r1) EXPECT_LT(rel_divergence(birk1(c.ps), c.p.x, c.p.y, c.p.z), 2e-6) << c.ps;

    int tested = 0;
    for (double ps : {0.0, 0.4})
        for (const V3& p : kInside) {
            const double c = std::cos(ps), s = std::sin(ps);
            const double xi = XKSI(p.x * c - p.z * s, p.y, p.z * c + p.x * s);
            if (std::fabs(xi) < 0.05) continue;  // in the sheet or a blending band
            ++tested;
            EXPECT_LT(rel_divergence(birk2(ps), p.x, p.y, p.z), 2e-6) << ps << " xi " << xi;
        }
    EXPECT_GE(tested, 6);
}

TEST(T96Modules, BasisFieldsAreDivergenceAndCurlFree) {
    // Every dipole, loop and conical-harmonic field of the Region-1 representations is a vacuum
    // field away from its sources.
    const V3 pts[] = {{4, 2, 3}, {-6, -3, 2}, {1, 5, -4}};
    for (double ps : {0.0, 0.35}) {
        for (int col = 1; col <= 26; ++col) {
            const FieldFn f = [=](double x, double y, double z) {
                Vec<double, 4> v = {{x, y, z, ps}};
                Mat<double, 3, 26> d;
                DIPLOOP1(v, d);
                return V3{d(1, col), d(2, col), d(3, col)};
            };
            for (const V3& p : pts) {
                if (ps == 0.0 && col > 12 && col <= 24) continue;  // zero at zero tilt
                EXPECT_LT(rel_divergence(f, p.x, p.y, p.z), 2e-6) << "inner field " << col;
                EXPECT_LT(rel_curl(f, p.x, p.y, p.z), 2e-6) << "inner field " << col;
            }
        }
        for (int col = 1; col <= 79; ++col) {
            const FieldFn f = [=](double x, double y, double z) {
                Vec<double, 4> v = {{x, y, z, ps}};
                Mat<double, 3, 79> d;
                CONDIP1(v, d);
                return V3{d(1, col), d(2, col), d(3, col)};
            };
            const bool tilt_term = (col >= 33 && col <= 59) || col >= 70;
            if (ps == 0.0 && tilt_term) continue;
            for (const V3& p : pts) {
                EXPECT_LT(rel_divergence(f, p.x, p.y, p.z), 2e-6) << "outer field " << col;
                EXPECT_LT(rel_curl(f, p.x, p.y, p.z), 2e-6) << "outer field " << col;
            }
        }
    }
}

TEST(T96Modules, ShieldingFieldsAreCurlFree) {
    const std::vector<std::pair<const char*, std::function<FieldFn(double)>>> shields = {
        {"dipole shielding", [](double ps) { return dipshld(ps); }},
        {"ring current shielding",
         [](double ps) {
             return FieldFn([=](double x, double y, double z) {
                 V3 b; SHLCAR3X3(T96_RC_SHIELD_COEFFS, x, y, z, std::sin(ps), b.x, b.y, b.z); return b; });
         }},
        {"tail 2 shielding",
         [](double ps) {
             return FieldFn([=](double x, double y, double z) {
                 V3 b; SHLCAR3X3(T96_TAIL2_SHIELD_COEFFS, x, y, z, std::sin(ps), b.x, b.y, b.z); return b; });
         }},
        {"tail 3 shielding",
         [](double ps) {
             return FieldFn([=](double x, double y, double z) {
                 V3 b; SHLCAR3X3(T96_TAIL3_SHIELD_COEFFS, x, y, z, std::sin(ps), b.x, b.y, b.z); return b; });
         }},
        {"Region-1 shielding",
         [](double ps) {
             return FieldFn([=](double x, double y, double z) { V3 b; BIRK1SHLD(ps, x, y, z, b.x, b.y, b.z); return b; });
         }},
        {"Region-2 shielding",
         [](double ps) {
             return FieldFn([=](double x, double y, double z) { V3 b; BIRK2SHL(x, y, z, ps, b.x, b.y, b.z); return b; });
         }},
        {"interconnection", [](double) { return intercon(); }},
    };
    for (const auto& [name, make] : shields)
        for (double ps : {0.0, 0.45})
            for (const V3& p : kInside) {
                const FieldFn f = make(ps);
                // Large, nearly cancelling amplitudes (tail mode 3) limit the resolution.
                EXPECT_LT(rel_curl(f, p.x, p.y, p.z), 1e-5) << name << " tilt " << ps;
                EXPECT_LT(rel_divergence(f, p.x, p.y, p.z), 1e-5) << name << " tilt " << ps;
            }
}

TEST(T96Field, TotalFieldIsDivergenceFreeInsideTheMagnetopause) {
    // The single-precision interface limits the resolution of the differences.
    const Params params[] = {{2.0f, -20.0f, 3.0f, -5.0f}, {4.5f, -60.0f, -2.0f, 4.0f}};
    const struct {
        float ps;
        V3 p;
    } cases[] = {
        // Off the Region-2 sheet and outside the Region-1 bands at both pressures.
        {0.0f, {-20, -5, 1}}, {0.0f, {-5, 8, -6}},  {0.0f, {-4, -2, 5}},   {0.0f, {-30, 2, 0.5}},
        {0.0f, {-12, 0, 2.5}}, {0.0f, {1, 1, 6}},   {0.3f, {-10, 4, -3}},  {0.3f, {2, -1, 4}},
        {0.3f, {-8, -6, -4}},  {0.3f, {-15, 7, 3}}, {-0.45f, {-20, -5, 1}}, {-0.45f, {-4, -2, 5}},
        {0.4f, {-5, 8, -6}},   {0.4f, {-8, -6, -4}}, {0.4f, {1, 1, 6}}};
    for (const Params& pm : params)
        for (const auto& c : cases) {
            const FieldFn f = [&](double x, double y, double z) {
                return t96(pm, c.ps, float(x), float(y), float(z));
            };
            EXPECT_LT(rel_divergence(f, c.p.x, c.p.y, c.p.z, 0.02), 2e-3)
                << "tilt " << c.ps << " at " << c.p.x << " " << c.p.y << " " << c.p.z << " pdyn " << pm.pdyn;
        }
}

// ---------------------------------------------------------------------------------------------
// Continuity across the blending bands.

// Largest step of the field between neighbouring samples of a path, relative to the largest
// field on the path. A smooth field gives about (path length / samples) times its relative
// gradient; a jump gives a step comparable to the field itself.
double largest_relative_step(const FieldFn& f, const std::function<V3(double)>& path, int n) {
    double step = 0, big = 0;
    V3 prev{};
    for (int i = 0; i <= n; ++i) {
        const V3 p = path(double(i) / n);
        const V3 b = f(p.x, p.y, p.z);
        big = std::fmax(big, norm(b));
        if (i > 0) step = std::fmax(step, norm({b.x - prev.x, b.y - prev.y, b.z - prev.z}));
        prev = b;
    }
    return step / big;
}

TEST(T96Continuity, RegionOneAcrossNorthernAndSouthernBands) {
    // Meridian arcs from near the north pole to near the south pole cross both bands. The
    // southern band's edge points must lie in the south, or the field jumps there.
    for (double ps : {0.0, 0.5, -0.5})
        for (double r : {3.0, 6.0, 12.0})
            for (double lon : {90.0, 180.0, 225.0}) {
                const double phi = lon * M_PI / 180;
                const auto arc = [=](double t) {
                    const double th = 0.02 + (M_PI - 0.04) * t;
                    return V3{r * std::sin(th) * std::cos(phi), r * std::sin(th) * std::sin(phi), r * std::cos(th)};
                };
                EXPECT_LT(largest_relative_step(birk1(ps), arc, 4000), 0.02) << ps << " " << r << " " << lon;
            }
}

TEST(T96Continuity, RegionTwoAcrossItsBands) {
    // Radial lines from 1.5 to 15 Earth radii cross the sheet and both blending bands.
    for (double ps : {0.0, 0.4})
        for (double lat : {10.0, 30.0, 50.0, -30.0})
            for (double lon : {60.0, 120.0, 180.0, 250.0}) {
                const double la = lat * M_PI / 180, lo = lon * M_PI / 180;
                const auto ray = [=](double t) {
                    const double r = 1.5 + 13.5 * t;
                    return V3{r * std::cos(la) * std::cos(lo), r * std::cos(la) * std::sin(lo), r * std::sin(la)};
                };
                // The field falls steeply with distance, so compare steps with the local scale.
                EXPECT_LT(largest_relative_step(birk2(ps), ray, 6000), 0.02) << ps << " " << lat << " " << lon;
            }
}

TEST(T96Continuity, AcrossTheBoundaryLayer) {
    // Along the Sun-Earth line and across the dusk flank, through the boundary layer into the
    // outside field.
    const Params pm = {3.0f, -30.0f, 4.0f, -6.0f};
    const FieldFn f = [&](double x, double y, double z) { return t96(pm, 0.2f, float(x), float(y), float(z)); };
    const auto noon = [](double t) { return V3{9.0 + 4.0 * t, 0.5, 0.3}; };
    const auto flank = [](double t) { return V3{-10.0, 14.0 + 10.0 * t, 1.0}; };
    EXPECT_LT(largest_relative_step(f, noon, 4000), 0.01);
    EXPECT_LT(largest_relative_step(f, flank, 4000), 0.01);
}

// ---------------------------------------------------------------------------------------------
// Symmetries.

TEST(T96Symmetry, NorthSouthMirror) {
    // B(x, y, -z; -tilt, -By, Bz) = (-Bx, -By, Bz)(x, y, z; tilt, By, Bz). Inside the Region-1
    // bands the interpolation weights come from chords while the point lies on the arc between
    // the edge points; measured from the poleward edge in the north and from the equatorward
    // edge in the south, they differ by the chord's shortfall (under 1e-3 of the band), so
    // the mirror images differ by that fraction of the jump across the band.
    const Params params[] = {{2.0f, -20.0f, 3.0f, -5.0f}, {4.5f, -80.0f, -4.0f, 2.0f}};
    const V3 pts[] = {{5, 3, 2},  {-10, 4, -3}, {-20, -5, 1},  {2, -1, 4},    {-5, 8, -6}, {0.5, 3, -2},
                      {-4, -2, 5}, {3, -2, -3},  {-30, 2, 0.5}, {-12, 0, 2.5}, {7, 0.5, -1}, {-8, -6, -4},
                      {4, -6, 1},  {-15, 7, 3},  {1, 1, 6},     {-6, 0, -1.5}};
    // Points outside the Region-1 bands (at both pressures), by tilt: exact mirror images.
    const struct {
        float ps;
        std::vector<int> clean;
    } tilts[] = {{0.0f, {0, 2, 4, 5, 6, 7, 8, 9, 10, 12, 14}},
                 {0.3f, {1, 2, 3, 4, 9, 11, 13, 14}},
                 {-0.45f, {0, 1, 2, 3, 5, 6, 8, 9, 10, 11, 12, 13}}};
    for (const Params& pm : params)
        for (const auto& t : tilts)
            for (int i = 0; i < 16; ++i) {
                const V3& p = pts[i];
                const V3 a = t96(pm, t.ps, float(p.x), float(p.y), float(p.z));
                const Params mirrored = {pm.pdyn, pm.dst, -pm.by, pm.bz};
                const V3 b = t96(mirrored, -t.ps, float(p.x), float(p.y), float(-p.z));
                const bool clean = std::find(t.clean.begin(), t.clean.end(), i) != t.clean.end();
                const double tol = (clean ? 2e-5 : 3e-3) * norm(a) + 1e-4;
                EXPECT_NEAR(b.x, -a.x, tol) << t.ps << " " << p.x << " " << p.y << " " << p.z;
                EXPECT_NEAR(b.y, -a.y, tol) << t.ps << " " << p.x << " " << p.y << " " << p.z;
                EXPECT_NEAR(b.z, a.z, tol) << t.ps << " " << p.x << " " << p.y << " " << p.z;
            }
}

TEST(T96Symmetry, DawnDuskMirror) {
    // With no IMF By: B(x, -y, z) = (Bx, -By, Bz)(x, y, z), at any tilt.
    const V3 pts[] = {{5, 3, 2}, {-10, 4, -3}, {-20, -5, 1}, {2, -1, 4}, {-5, 8, -6}, {0.5, 3, -2}, {7, 0.5, -1}};
    for (const Params& pm : {Params{2.0f, -20.0f, 0.0f, -5.0f}, Params{6.0f, -100.0f, 0.0f, 3.0f}})
        for (float ps : {0.0f, 0.35f})
            for (const V3& p : pts) {
                const V3 a = t96(pm, ps, float(p.x), float(p.y), float(p.z));
                const V3 b = t96(pm, ps, float(p.x), float(-p.y), float(p.z));
                const double tol = 2e-5 * norm(a) + 1e-4;
                EXPECT_NEAR(b.x, a.x, tol) << ps << " " << p.x << " " << p.y << " " << p.z;
                EXPECT_NEAR(b.y, -a.y, tol) << ps << " " << p.x << " " << p.y << " " << p.z;
                EXPECT_NEAR(b.z, a.z, tol) << ps << " " << p.x << " " << p.y << " " << p.z;
            }
}

// ---------------------------------------------------------------------------------------------
// Magnetopause and the field outside it.

// Penetrated IMF minus the model dipole, the field outside the magnetopause.
V3 outside_field(const Params& pm, float ps, float x, float y, float z) {
    const double by = pm.by, bz = pm.bz;
    double theta = 0;
    if (!(by == 0 && bz == 0)) {
        theta = std::atan2(by, bz);
        if (theta <= 0) theta += double(6.2831854820251465);
    }
    const double ys = double(y) * std::cos(theta) - double(z) * std::sin(theta);
    const double f = std::exp(double(x) / 20.0 - (ys / 10.0) * (ys / 10.0));
    const double e = double(0.785f);
    float qx, qy, qz;
    DIPOLE(ps, x, y, z, qx, qy, qz);
    return {float(0.0 - qx), float(e * by * f - qy), float(e * bz * f - qz)};
}

TEST(T96Magnetopause, StandOffDistanceAndOutsideField) {
    // On the Sun-Earth line the boundary coordinate is (a + X - x0)/a, so the magnetopause
    // (sigma = 1.08) stands at X = (5.48 + 0.08 * 70)/kappa = 11.08/kappa and the boundary
    // layer spans +-0.005 * 70/kappa around it.
    for (float pdyn : {2.0f, 0.7f, 6.0f}) {
        const Params pm = {pdyn, -15.0f, 2.5f, -4.0f};
        const double kappa = std::pow(double(pdyn) / 2.0, double(0.14f));
        const double standoff = (double(5.48f) + (double(1.08f) - 1.0) * 70.0) / kappa;
        const double half_layer = double(0.005f) * 70.0 / kappa;
        if (pdyn == 2.0f) { EXPECT_NEAR(standoff, 11.08, 1e-5); }

        // Just outside the layer: the outside field exactly.
        const float xo = float(standoff + half_layer + 1e-3);
        const V3 out = t96(pm, 0.1f, xo, 0.0f, 0.0f);
        const V3 want = outside_field(pm, 0.1f, xo, 0.0f, 0.0f);
        EXPECT_FLOAT_EQ(out.x, want.x) << pdyn;
        EXPECT_FLOAT_EQ(out.y, want.y) << pdyn;
        EXPECT_FLOAT_EQ(out.z, want.z) << pdyn;
        // Just inside the layer: the model's currents act.
        const float xi = float(standoff - half_layer - 1e-3);
        const V3 in = t96(pm, 0.1f, xi, 0.0f, 0.0f);
        const V3 base = outside_field(pm, 0.1f, xi, 0.0f, 0.0f);
        EXPECT_GT(std::fabs(in.z - base.z), 1.0) << pdyn;
        // At the stand-off distance itself both fields weigh a half.
        const V3 mid = t96(pm, 0.1f, float(standoff), 0.0f, 0.0f);
        const V3 mid_out = outside_field(pm, 0.1f, float(standoff), 0.0f, 0.0f);
        EXPECT_GT(std::fabs(mid.z - mid_out.z), 0.1) << pdyn;
    }
}

TEST(T96Magnetopause, OutsideFieldAtAnyDistantPoint) {
    const Params pm = {3.0f, -40.0f, -3.0f, 5.0f};
    const V3 pts[] = {{20, 3, 1}, {0, 30, -5}, {-40, 5, 35}, {-80, -10, 30}, {5, -8, 25}};
    for (const V3& p : pts) {
        const V3 b = t96(pm, -0.2f, float(p.x), float(p.y), float(p.z));
        const V3 want = outside_field(pm, -0.2f, float(p.x), float(p.y), float(p.z));
        EXPECT_FLOAT_EQ(b.x, want.x) << p.x << " " << p.y << " " << p.z;
        EXPECT_FLOAT_EQ(b.y, want.y) << p.x << " " << p.y << " " << p.z;
        EXPECT_FLOAT_EQ(b.z, want.z) << p.x << " " << p.y << " " << p.z;
    }
}

TEST(T96Magnetopause, ZeroPressureIsOutsideEverywhere) {
    // Pdyn = 0 leaves the boundary undefined: every point gets the outside field, and with no
    // IMF that is the negated model dipole.
    for (const V3& p : {V3{3, 1, 2}, V3{-10, 0, 1}}) {
        const V3 b = t96({0.0f, 0.0f, 0.0f, 0.0f}, 0.2f, float(p.x), float(p.y), float(p.z));
        float qx, qy, qz;
        DIPOLE(0.2f, float(p.x), float(p.y), float(p.z), qx, qy, qz);
        EXPECT_EQ(b.x, -qx);
        EXPECT_EQ(b.y, -qy);
        EXPECT_EQ(b.z, -qz);
    }
}

TEST(T96Field, UnreadArgumentsHaveNoEffect) {
    Vec<float, 10> a = parmod({2.5f, -30.0f, 2.0f, -3.0f});
    Vec<float, 10> b = a;
    for (int i = 5; i <= 10; ++i) b(i) = 7.5f * i;
    float ax, ay, az, bx, by, bz;
    T96_01(0, a, 0.2f, -6.0f, 2.0f, 1.0f, ax, ay, az);
    T96_01(5, b, 0.2f, -6.0f, 2.0f, 1.0f, bx, by, bz);
    EXPECT_EQ(ax, bx);
    EXPECT_EQ(ay, by);
    EXPECT_EQ(az, bz);
}

TEST(T96Field, FiniteAndContinuousOnTheAxes) {
    // The X and Z axes meet the axis guards of the cylindrical harmonics, the sheet routines and
    // the Region-1 azimuth; the field there must be finite and match a point just off the axis.
    const Params pm = {2.0f, -20.0f, 0.0f, -3.0f};
    const V3 pts[] = {{0, 0, 1.1}, {0, 0, 3}, {0, 0, 8}, {0, 0, -2}, {1.5, 0, 0}, {6, 0, 0},
                      {-3, 0, 0},  {-10, 0, 0}, {-40, 0, 0}};
    for (float ps : {0.0f, 0.3f})
        for (const V3& p : pts) {
            const V3 a = t96(pm, ps, float(p.x), float(p.y), float(p.z));
            const V3 b = t96(pm, ps, float(p.x + 1e-4), float(p.y + 1e-4), float(p.z));
            ASSERT_TRUE(std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z)) << p.x << " " << p.z;
            EXPECT_LT(norm({a.x - b.x, a.y - b.y, a.z - b.z}), 1e-3 * norm(a) + 1e-3) << ps << " " << p.x << " " << p.z;
        }
}

TEST(T96Modules, RegionOneDipolesOnTheNoonMidnightLineAreSingle) {
    // Grid entries with Y = 0 (2, 6, 11) carry one dipole, the others a pair mirrored in Y.
    const double X = 3.0, Y = 1.5, Z = 2.0;
    Vec<double, 4> v = {{X, Y, Z, 0.0}};
    Mat<double, 3, 26> d;
    DIPLOOP1(v, d);
    const struct {
        int field;
        double xg, yg;
    } cases[] = {{2, -7.0, 0.0}, {6, 1.0, 0.0}, {11, 9.0, 0.0}, {1, -11.0, 2.0}, {9, 5.0, 2.0}};
    for (const auto& c : cases) {
        const double xd = c.xg * double(1.12541f), yd = c.yg * double(0.945719f);
        double b[9], m[9];
        DIPXYZ(X - xd, Y - yd, Z, b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8]);
        DIPXYZ(X - xd, Y + yd, Z, m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8]);
        const double k = c.yg == 0.0 ? 0.0 : 1.0;  // mirror image only off the line
        EXPECT_DOUBLE_EQ(d(1, c.field), b[6] + k * m[6]) << c.field;
        EXPECT_DOUBLE_EQ(d(2, c.field), b[7] + k * m[7]) << c.field;
        EXPECT_DOUBLE_EQ(d(3, c.field), b[8] + k * m[8]) << c.field;
    }
}

// ---------------------------------------------------------------------------------------------
// Elementary sources.

TEST(T96Sources, LoopMatchesBiotSavart) {
    // The loop routine is the field of a unit loop with mu0 I / (4 pi) = 1/2 (pi/RL at its
    // centre); compare with a direct sum over the wire.
    const struct {
        double x, y, z, rl;
    } cases[] = {{0, 0, 0, 2}, {0.5, 0.3, 0.8, 1.5}, {3, -1, 2, 2.2}, {0.2, 0, 1.5, 7.8}, {1e-7, 0, 0.7, 1.0},
                 {-4, 2.5, -0.3, 3.0}};
    for (const auto& c : cases) {
        const int n = 20000;
        double bx = 0, by = 0, bz = 0;
        for (int i = 0; i < n; ++i) {
            const double a = 2 * M_PI * (i + 0.5) / n;
            const double dl[3] = {-std::sin(a) * c.rl * 2 * M_PI / n, std::cos(a) * c.rl * 2 * M_PI / n, 0};
            const double r[3] = {c.x - c.rl * std::cos(a), c.y - c.rl * std::sin(a), c.z};
            const double d = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
            const double k = 0.5 / (d * d * d);
            bx += k * (dl[1] * r[2] - dl[2] * r[1]);
            by += k * (dl[2] * r[0] - dl[0] * r[2]);
            bz += k * (dl[0] * r[1] - dl[1] * r[0]);
        }
        double cx, cy, cz;
        CIRCLE(c.x, c.y, c.z, c.rl, cx, cy, cz);
        const double scale = std::sqrt(bx * bx + by * by + bz * bz);
        EXPECT_NEAR(cx, bx, 2e-7 * scale) << c.x << " " << c.y << " " << c.z;
        EXPECT_NEAR(cy, by, 2e-7 * scale) << c.x << " " << c.y << " " << c.z;
        EXPECT_NEAR(cz, bz, 2e-7 * scale) << c.x << " " << c.y << " " << c.z;
    }
    double bx, by, bz;
    CIRCLE(0.0, 0.0, 1.3, 2.0, bx, by, bz);  // on the axis: purely axial
    EXPECT_EQ(bx, 0.0);
    EXPECT_EQ(by, 0.0);
}

TEST(T96Sources, BesselFunctionsWithinTheirStatedAccuracy) {
    for (double x = 0.0; x <= 60.0; x += 0.037) {
        const double j0 = std::cyl_bessel_j(0.0, x), j1 = std::cyl_bessel_j(1.0, x);
        if (x < 3.0) {
            EXPECT_NEAR(BES(x, 0), j0, 5e-8) << x;
            EXPECT_NEAR(BES(x, 1), j1, 1.2e-8 * std::fmax(x, 1e-3) + 1e-15) << x;
        } else {
            EXPECT_NEAR(BES(x, 0), j0, 5.3e-8 / std::sqrt(x)) << x;
            EXPECT_NEAR(BES(x, 1), j1, 7.6e-8 / std::sqrt(x)) << x;
        }
        if (x > 0.0) {
            // Higher orders by upward (x > k) or normalised downward recurrence (x <= k).
            for (int k : {2, 3, 5}) EXPECT_NEAR(BES(x, k), std::cyl_bessel_j(double(k), x), 2e-6) << x << " " << k;
        }
    }
    EXPECT_EQ(BES(0.0, 2), 0.0);
}

TEST(T96Sources, RegionTwoLatitudeFactors) {
    // Values to the last bit (the exponent takes A times the square of S), both branches and
    // the A = 0 boundary, which belongs to the second branch of FEXP and the first of FEXP1.
    const struct {
        double s, a, fexp, fexp1;
    } cases[] = {{0.3, -16.4625, 0.645015016855243, 0.22726807753034117},
                 {0.45, -19.0969, 0.09591495679639543, 0.0209184810494572},
                 {-0.52, -19.0969, -0.030306543641449094, 0.005719912562405562},
                 {0.7, 5.58594, 0.04053845115914026, 0.057912073084486086},
                 {0.7, 0.0, 0.7, 1.0}};
    for (const auto& c : cases) {
        EXPECT_EQ(FEXP(c.s, c.a), c.fexp) << c.s << " " << c.a;
        EXPECT_EQ(FEXP1(c.s, c.a), c.fexp1) << c.s << " " << c.a;
    }
}

TEST(T96Sources, RegionTwoStepFunction) {
    // Cubic step over xi0 -+ 0.015: 0 below, 1 above, a half at the centre, monotone between.
    EXPECT_EQ(TKSI(-0.046, -0.03, 0.015), 0.0);
    EXPECT_EQ(TKSI(-0.015, -0.03, 0.015), 1.0);
    EXPECT_DOUBLE_EQ(TKSI(-0.03, -0.03, 0.015), 0.5);
    EXPECT_DOUBLE_EQ(TKSI(0.03, 0.03, 0.015), 0.5);
    double prev = 0.0;
    for (double xi = 0.015; xi <= 0.045; xi += 0.0005) {
        const double t = TKSI(xi, 0.03, 0.015);
        EXPECT_GE(t, prev - 1e-15);
        prev = t;
    }
    EXPECT_NEAR(TKSI(0.045 - 1e-9, 0.03, 0.015), 1.0, 1e-6);
    EXPECT_NEAR(TKSI(0.015 + 1e-9, 0.03, 0.015), 0.0, 1e-6);
}

}  // namespace
}  // namespace zyr
