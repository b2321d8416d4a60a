// Field-line tracing in the image-dipole field, checked against an independent high-accuracy
// integration of the same field (GSL's embedded Runge-Kutta-Prince-Dormand 8(9)), and the
// listing files of the line.
#include <gtest/gtest.h>
#include <gsl/gsl_errno.h>
#include <gsl/gsl_odeiv2.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/blocks_inversion.h"
#include "common/blocks_run.h"
#include "field/field_entry.h"
#include "field/recalc.h"
#include "field/rotations.h"
#include "field/sat_frame.h"
#include "inversion/field_line.h"
#include "inversion/sat_geometry.h"
#include "support/block_setup.h"
#include "support/test_support.h"

namespace zyr {
namespace {

using P3 = std::array<double, 3>;

// Runs the body in a fresh folder, for the listing files written to the current folder.
struct InTempDir {
    std::string dir, old;
    explicit InTempDir(const std::string& tag) : dir(test::make_temp_dir(tag)) {
        char buf[4096];
        old = getcwd(buf, sizeof buf) ? buf : ".";
        EXPECT_EQ(chdir(dir.c_str()), 0);
    }
    ~InTempDir() { EXPECT_EQ(chdir(old.c_str()), 0); }
};

// The run's state before a trace of a satellite at a GSM position, in the "Mead" field.
void place_satellite(float gx, float gy, float gz, int32_t idebug = 0) {
    SAT_ORBIT_BLOCK = {};
    SAT_RAY_GEOMETRY = {};
    RAY_PATH_TABLE = {};
    RUN_CONTROL_BLOCK = {};
    TRACE_BLOCK = {};
    auto& pi = TILT_PI_BLOCK;
    pi.PI8 = 3.141592653589793;
    pi.HALF_PI8 = pi.PI8 * 0.5;
    pi.DEG2RAD8 = pi.PI8 / 180.0;
    RUN_FILES_BLOCK.FIELD_MODEL = "Mead";
    RECALC(2001, 172, 15, 30, 0, pi.PSI8);  // a sizeable tilt near the June solstice
    test::set_satellite_gsm(gx, gy, gz);
    GET_FIELD_SATELLITE();
    auto& rc = RUN_CONTROL_BLOCK;
    rc.FCE_SCALE = 1.0f;
    rc.IDEBUG = idebug;
    RUN_CONTROL_BLOCK.INPUT_FILE = "SOUNDING.TXT";
    TRACE_BLOCK.ITRACE = 1;
    rc.DUCT_MODE = SAT_ORBIT_BLOCK.SAT_MLAT >= 0.0f ? 1 : 2;
}

P3 fl_point(int j, int i) {
    const auto& fl = FIELD_LINE_TABLES;
    return {fl.FL_XGSM(j, i), fl.FL_YGSM(j, i), fl.FL_ZGSM(j, i)};
}
double norm(const P3& p) { return std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]); }

// dX/ds = sigma * B/|B| in the model field: the field line by arc length.
int line_rhs(double, const double y[], double f[], void* params) {
    const double sigma = *static_cast<double*>(params);
    Vec<double, 3> x{{y[0], y[1], y[2]}}, b;
    Mat<double, 3, 3> db;
    CAL_GMMODEL(TILT_PI_BLOCK.PSI8, x, b, db);
    const double m = std::sqrt(b(1) * b(1) + b(2) * b(2) + b(3) * b(3));
    for (int k = 0; k < 3; ++k) f[k] = sigma * b(k + 1) / m;
    return GSL_SUCCESS;
}

struct RefLine {
    std::vector<P3> pts;      // every ds of arc from the start
    std::vector<double> arc;  // arc length of each point
};

// The reference line from start along sigma*B down to the unit sphere.
RefLine reference_line(const P3& start, double sigma, double ds, double smax) {
    gsl_odeiv2_system sys = {line_rhs, nullptr, 3, &sigma};
    gsl_odeiv2_driver* d = gsl_odeiv2_driver_alloc_y_new(&sys, gsl_odeiv2_step_rk8pd, 1e-4, 1e-12, 1e-12);
    RefLine line;
    double y[3] = {start[0], start[1], start[2]};
    double s = 0.0;
    line.pts.push_back(start);
    line.arc.push_back(0.0);
    while (s < smax) {
        if (gsl_odeiv2_driver_apply(d, &s, s + ds, y) != GSL_SUCCESS) break;
        line.pts.push_back({y[0], y[1], y[2]});
        line.arc.push_back(s);
        if (norm(line.pts.back()) < 1.0) break;
    }
    gsl_odeiv2_driver_free(d);
    return line;
}

// Distance of p from the reference polyline, searched near arc length s; also returns the
// arc length of the nearest point.
double distance_to_line(const RefLine& line, const P3& p, double s, double& s_near) {
    double best = 1e30;
    for (size_t k = 0; k + 1 < line.pts.size(); ++k) {
        if (std::fabs(line.arc[k] - s) > 0.05) continue;
        const P3& a = line.pts[k];
        const P3& b = line.pts[k + 1];
        P3 ab{b[0] - a[0], b[1] - a[1], b[2] - a[2]}, ap{p[0] - a[0], p[1] - a[1], p[2] - a[2]};
        double t = (ab[0] * ap[0] + ab[1] * ap[1] + ab[2] * ap[2]) / (ab[0] * ab[0] + ab[1] * ab[1] + ab[2] * ab[2]);
        t = std::fmax(0.0, std::fmin(1.0, t));
        P3 q{a[0] + t * ab[0] - p[0], a[1] + t * ab[1] - p[1], a[2] + t * ab[2] - p[2]};
        const double dist = norm(q);
        if (dist < best) {
            best = dist;
            s_near = line.arc[k] + t * (line.arc[k + 1] - line.arc[k]);
        }
    }
    return best;
}

// Magnetic latitude (degrees) of a GSM point: MAG and SM share the dipole axis.
double mag_latitude_of(const P3& g) {
    float x = float(g[0]), y = float(g[1]), z = float(g[2]), sx, sy, sz;
    SMGSM(sx, sy, sz, x, y, z, -1);
    return std::asin(sz / std::sqrt(sx * sx + sy * sy + sz * sz)) * 180.0 / M_PI;
}

struct LineCase {
    float x, y, z;  // satellite, GSM
};

// A northern and a southern satellite on closed lines, both of moderate L.
const LineCase kLines[] = {{-2.5f, 1.0f, 2.0f}, {2.0f, -1.5f, -2.2f}};

TEST(FieldLine, TracedLineFollowsTheFieldWithinAThousandthOfAnEarthRadius) {
    for (const auto& c : kLines) {
        SCOPED_TRACE(::testing::Message() << c.x << " " << c.y << " " << c.z);
        place_satellite(c.x, c.y, c.z);
        FHRI_FIELD_LINE();
        const auto& fl = FIELD_LINE_TABLES;
        double apex = 0.0;
        double foot_lat[2] = {0, 0};
        for (int j = 1; j <= 2; ++j) {
            const int n = fl.FL_NPTS(j);
            ASSERT_GT(n, 100);
            ASSERT_LT(n, kMaxPathPoints);
            const P3 p1 = fl_point(j, 1), p2 = fl_point(j, 2);
            const double sigma = ((p2[0] - p1[0]) * SAT_RAY_GEOMETRY.B_UNIT_SAT(1) +
                                  (p2[1] - p1[1]) * SAT_RAY_GEOMETRY.B_UNIT_SAT(2) +
                                  (p2[2] - p1[2]) * SAT_RAY_GEOMETRY.B_UNIT_SAT(3)) > 0 ? 1.0 : -1.0;
            const RefLine ref = reference_line(p1, sigma, 0.0005, 200.0);
            double worst = 0.0, worst_arc = 0.0;
            for (int i = 1; i <= n; ++i) {
                double s_near = 0.0;
                const double d = distance_to_line(ref, fl_point(j, i), fl.FL_DIST(j, i), s_near);
                worst = std::fmax(worst, d);
                worst_arc = std::fmax(worst_arc, std::fabs(s_near - fl.FL_DIST(j, i)));
            }
            EXPECT_LT(worst, 1e-3) << "direction " << j;
            EXPECT_LT(worst_arc, 2e-3) << "direction " << j;  // distances are arc lengths
            // The line ends within one fine step above the surface, the reference at it.
            const double r_last = norm(fl_point(j, n));
            EXPECT_GT(r_last, 1.0 - 1e-6);
            EXPECT_LT(r_last, 1.002);
            EXPECT_NEAR(fl.FL_DIST(j, n), ref.arc.back(), 5e-3);
            for (const auto& p : ref.pts) apex = std::fmax(apex, norm(p));
            foot_lat[j - 1] = mag_latitude_of(ref.pts.back());
            // Field and angle along the line.
            for (int i = 1; i <= n; i += 97) {
                Vec<double, 3> x{{fl.FL_XGSM(j, i), fl.FL_YGSM(j, i), fl.FL_ZGSM(j, i)}}, b;
                CAL_GMMODEL_FIELD(TILT_PI_BLOCK.PSI8, x, b);
                EXPECT_FLOAT_EQ(fl.FL_FH(j, i), float(0.028 * std::sqrt(b(1) * b(1) + b(2) * b(2) + b(3) * b(3))));
                EXPECT_FLOAT_EQ(fl.FL_RI(j, i), float(M_PI / 2));
            }
        }
        EXPECT_NEAR(SAT_ORBIT_BLOCK.LSHELL, apex, 1e-3);
        EXPECT_NEAR(SAT_ORBIT_BLOCK.INV_LAT, (std::fabs(foot_lat[0]) + std::fabs(foot_lat[1])) / 2, 0.1);
    }
}

TEST(FieldLine, DirectionOneRunsToTheFootInTheSatellitesHemisphere) {
    for (const auto& c : kLines) {
        place_satellite(c.x, c.y, c.z);
        const float mlat = SAT_ORBIT_BLOCK.SAT_MLAT;
        FHRI_FIELD_LINE();
        const auto& fl = FIELD_LINE_TABLES;
        const int n1 = fl.FL_NPTS(1), n2 = fl.FL_NPTS(2);
        EXPECT_GT(fl.FL_MLAT(1, n1) * mlat, 0.0f) << mlat;
        EXPECT_LT(fl.FL_MLAT(2, n2) * mlat, 0.0f) << mlat;
        // Both directions start at the satellite.
        for (int k = 0; k < 3; ++k) EXPECT_EQ(fl_point(1, 1)[k], fl_point(2, 1)[k]);
        EXPECT_EQ(fl.FL_DIST(1, 1), 0.0f);
        EXPECT_EQ(fl.FL_DIST(2, 1), 0.0f);
        // The first step of direction 1 goes along +B (parallel duct, north) or -B.
        const P3 a = fl_point(1, 1), b = fl_point(1, 2);
        const auto& u = SAT_RAY_GEOMETRY.B_UNIT_SAT;
        const double along = (b[0] - a[0]) * u(1) + (b[1] - a[1]) * u(2) + (b[2] - a[2]) * u(3);
        EXPECT_GT(RUN_CONTROL_BLOCK.DUCT_MODE == 1 ? along : -along, 0.0);
        // Distances strictly increase and no point is stored twice.
        for (int j = 1; j <= 2; ++j)
            for (int i = 2; i <= fl.FL_NPTS(j); ++i) ASSERT_GT(fl.FL_DIST(j, i), fl.FL_DIST(j, i - 1)) << i;
        // The first trace is inverted along direction 1.
        EXPECT_EQ(RAY_PATH_TABLE.NFL, n1);
        EXPECT_EQ(RAY_PATH_TABLE.PATH_MLAT(n1), fl.FL_MLAT(1, n1));
        EXPECT_EQ(RAY_PATH_TABLE.PATH_XGSM(n1), fl.FL_XGSM(1, n1));
    }
}

TEST(FieldLine, SecondTraceReadsDirectionTwoWithoutTracing) {
    InTempDir tmp("fl2");
    place_satellite(-2.5f, 1.0f, 2.0f, 1);
    FHRI_FIELD_LINE();
    ASSERT_TRUE(test::exists("FIELD_LINE_1.DAT"));
    ASSERT_TRUE(test::exists("SOUNDING.TXT.FDL"));
    ASSERT_TRUE(test::exists("fHRI_RAY(PARALLEL).DAT"));
    std::remove("FIELD_LINE_1.DAT");
    std::remove("FIELD_LINE_2.DAT");
    std::remove("SOUNDING.TXT.FDL");
    const float lshell = SAT_ORBIT_BLOCK.LSHELL, inv_lat = SAT_ORBIT_BLOCK.INV_LAT;
    const int n2 = FIELD_LINE_TABLES.FL_NPTS(2);

    // Moving the satellite would change a new tracing; the second trace must not trace.
    SAT_ORBIT_BLOCK.SAT_MAG(1) += 1.0f;
    TRACE_BLOCK.ITRACE = 2;
    RUN_CONTROL_BLOCK.DUCT_MODE = 2;
    FHRI_FIELD_LINE();
    EXPECT_FALSE(test::exists("FIELD_LINE_1.DAT"));
    EXPECT_FALSE(test::exists("FIELD_LINE_2.DAT"));
    EXPECT_FALSE(test::exists("SOUNDING.TXT.FDL"));
    EXPECT_EQ(SAT_ORBIT_BLOCK.LSHELL, lshell);
    EXPECT_EQ(SAT_ORBIT_BLOCK.INV_LAT, inv_lat);
    EXPECT_EQ(RAY_PATH_TABLE.NFL, n2);
    EXPECT_EQ(RAY_PATH_TABLE.PATH_DIST(n2), FIELD_LINE_TABLES.FL_DIST(2, n2));
    EXPECT_EQ(RAY_PATH_TABLE.PATH_FH(n2 / 2), FIELD_LINE_TABLES.FL_FH(2, n2 / 2));
    const auto lines = test::read_lines("fHRI_RAY(UNTIPARALLEL).DAT");
    ASSERT_EQ(int(lines.size()), n2 + 1);
    EXPECT_EQ(lines[0], "   K    R_RAY(K)  GEOCNT_DIS     MAG_LON     MAG_LAT     fB(kHz)     BK(Deg)");
    EXPECT_EQ(lines[1].substr(0, 28), "   1    0.000000    3.354102");
    EXPECT_EQ(lines[1].size(), 4u + 6u * 12u);
    EXPECT_EQ(lines[1].substr(64), "    0.000000");  // along the field: BK = 0
}

TEST(FieldLine, ListingsDoNotChangeTheResults) {
    InTempDir tmp("fl0");
    place_satellite(2.0f, -1.5f, -2.2f, 0);
    FHRI_FIELD_LINE();
    EXPECT_TRUE(test::read_file("fHRI_RAY(UNTIPARALLEL).DAT").empty());
    EXPECT_FALSE(test::exists("FIELD_LINE_1.DAT"));
    const auto quiet = FIELD_LINE_TABLES.FL_NPTS;
    const float lshell = SAT_ORBIT_BLOCK.LSHELL;
    const double xlast = RAY_PATH_TABLE.PATH_XGSM(RAY_PATH_TABLE.NFL);
    place_satellite(2.0f, -1.5f, -2.2f, 1);
    FHRI_FIELD_LINE();
    EXPECT_EQ(FIELD_LINE_TABLES.FL_NPTS(1), quiet(1));
    EXPECT_EQ(FIELD_LINE_TABLES.FL_NPTS(2), quiet(2));
    EXPECT_EQ(SAT_ORBIT_BLOCK.LSHELL, lshell);
    EXPECT_EQ(RAY_PATH_TABLE.PATH_XGSM(RAY_PATH_TABLE.NFL), xlast);
    // A southern satellite's first trace runs antiparallel.
    EXPECT_FALSE(test::read_file("fHRI_RAY(UNTIPARALLEL).DAT").empty());
    const auto l1 = test::read_lines("FIELD_LINE_1.DAT");
    ASSERT_EQ(int(l1.size()), quiet(1));
    EXPECT_EQ(l1[0].size(), 32u);  // (3F9.3,I5)
    EXPECT_EQ(l1.back().substr(27), std::string(5 - std::to_string(quiet(1)).size(), ' ') + std::to_string(quiet(1)));
}

TEST(FieldLine, AnOpenLineStopsAtTheTableLimit) {
    place_satellite(-100.0f, 0.0f, 10.0f);
    FHRI_FIELD_LINE();
    EXPECT_EQ(FIELD_LINE_TABLES.FL_NPTS(1), kMaxPathPoints);
    EXPECT_EQ(FIELD_LINE_TABLES.FL_NPTS(2), kMaxPathPoints);
    EXPECT_EQ(RAY_PATH_TABLE.NFL, kMaxPathPoints);
}

TEST(FieldLine, RungeKuttaStepAdvancesTheDominantCoordinateAndRefusesWithoutField) {
    place_satellite(-2.5f, 1.0f, 2.0f);
    double ps = TILT_PI_BLOCK.PSI8;
    double x = -2.5, y = 1.0, z = 2.0, fce, xn, yn, zn;
    Vec<double, 3> p{{x, y, z}}, b;
    CAL_GMMODEL_FIELD(ps, p, b);
    int k = 1;
    for (int m = 2; m <= 3; ++m)
        if (std::fabs(b(m)) > std::fabs(b(k))) k = m;
    for (double h : {0.005, -0.005, 0.001}) {
        RUNG_KUT_4(ps, x, y, z, fce, h, xn, yn, zn);
        const double d[3] = {xn - x, yn - y, zn - z};
        EXPECT_NEAR(std::fabs(d[k - 1]), std::fabs(h), 1e-15);
        // A positive step runs along +B.
        EXPECT_GT((d[0] * b(1) + d[1] * b(2) + d[2] * b(3)) * h, 0.0);
        EXPECT_DOUBLE_EQ(fce, 0.028 * std::sqrt(b(1) * b(1) + b(2) * b(2) + b(3) * b(3)));
    }
    // At the dipole's own position the field has no value: no component dominates, and
    // the step is refused instead of reading a fourth component.
    double o = 0.0, h = 0.005;
    RUNG_KUT_4(ps, o, o, o, fce, h, xn, yn, zn);
    EXPECT_EQ(xn, 0.0);
    EXPECT_EQ(yn, 0.0);
    EXPECT_EQ(zn, 0.0);
}

TEST(FieldLine, ChangeAngleTurnsAndShortensTheStep) {
    struct Case {
        double x1, z1, ang, ex, ez;
    };
    const double c30 = std::cos(M_PI / 6), s30 = std::sin(M_PI / 6);
    const Case cases[] = {
        {1.0, 0.0, M_PI / 6, c30 * c30, c30 * s30},
        {0.0, 2.0, M_PI / 6, -2.0 * c30 * s30, 2.0 * c30 * c30},
        {3.0, 4.0, 0.0, 3.0, 4.0},
        {0.0, 0.0, 0.3, 0.0, 0.0},  // no step: nothing to turn
    };
    for (const auto& c : cases) {
        double x0 = 0.0, z0 = 0.0, x1 = c.x1, z1 = c.z1, ang = c.ang;
        CHANGE_ANGLE(x0, z0, x1, z1, ang);
        EXPECT_NEAR(x1, c.ex, 1e-12);
        EXPECT_NEAR(z1, c.ez, 1e-12);
    }
}

TEST(FieldLine, MeridianTracerStaysInTheSatellitesMeridian) {
    place_satellite(-2.5f, 1.0f, 2.0f);
    FHRI_FIELD_LINE();
    const float lshell = SAT_ORBIT_BLOCK.LSHELL;
    const float lat_far = std::fabs(FIELD_LINE_TABLES.FL_MLAT(2, FIELD_LINE_TABLES.FL_NPTS(2)));

    FHRI_FIELD_LINEP();
    const auto& path = RAY_PATH_TABLE;
    ASSERT_GT(path.NFL, 100);
    for (int i = 1; i <= path.NFL; i += 50) EXPECT_NEAR(path.PATH_MLON(i), SAT_ORBIT_BLOCK.SAT_MLON, 0.01) << i;
    EXPECT_GT(path.PATH_MLAT(path.NFL) * SAT_ORBIT_BLOCK.SAT_MLAT, 0.0f);
    // The path runs down from the satellite: the L shell comes from the way up to the equator.
    EXPECT_NEAR(SAT_ORBIT_BLOCK.LSHELL, lshell, 0.02);
    EXPECT_EQ(SAT_ORBIT_BLOCK.LSHELL, std::round(SAT_ORBIT_BLOCK.LSHELL * 1000.0f) / 1000.0f);
    const float lat1 = std::fabs(path.PATH_MLAT(path.NFL));
    EXPECT_EQ(SAT_ORBIT_BLOCK.INV_LAT, lat1);
    // A second trace reports the mean of both traces' end latitudes.
    TRACE_BLOCK.ITRACE = 2;
    RUN_CONTROL_BLOCK.DUCT_MODE = 2;
    FHRI_FIELD_LINEP();
    const float lat2 = std::fabs(path.PATH_MLAT(path.NFL));
    EXPECT_NEAR(lat2, lat_far, 0.5);
    EXPECT_EQ(SAT_ORBIT_BLOCK.INV_LAT, (lat1 + lat2) * 0.5f);
}

TEST(FieldLine, MeridianTracerWithoutDuctModeSeeksTheApexTheOtherWay) {
    // Without a duct mode the path runs along +B, down to the foot below a northern
    // satellite; the L shell must come from the way up, not from that path again.
    place_satellite(-1.5f, 0.5f, 2.5f);
    ASSERT_EQ(RUN_CONTROL_BLOCK.DUCT_MODE, 1);
    FHRI_FIELD_LINE();
    const float lshell = SAT_ORBIT_BLOCK.LSHELL;
    ASSERT_GT(lshell, SAT_ORBIT_BLOCK.RSAT + 0.5f);
    EXPECT_LT(lshell, 10.0f);
    RUN_CONTROL_BLOCK.DUCT_MODE = 0;
    FHRI_FIELD_LINEP();
    const auto& path = RAY_PATH_TABLE;
    EXPECT_GT(path.PATH_MLAT(path.NFL) * SAT_ORBIT_BLOCK.SAT_MLAT, 0.0f);
    EXPECT_NEAR(SAT_ORBIT_BLOCK.LSHELL, lshell, 0.02);
}

// The ".FDL" rows of direction 2 for a synthetic line whose row i lies at distance i.
std::vector<int> fdl_rows(int n1, int n2, int imax) {
    InTempDir tmp("fdl");
    auto& fl = FIELD_LINE_TABLES;
    fl = {};
    TILT_PI_BLOCK.PI8 = 3.141592653589793;
    RUN_CONTROL_BLOCK.INPUT_FILE = "PASS 1.TXT";
    for (int j = 1; j <= 2; ++j)
        for (int i = 1; i <= (j == 1 ? n1 : n2); ++i) {
            fl.FL_XGSM(j, i) = j == 1 ? -i : i;
            fl.FL_MLAT(j, i) = float(i) / 100.0f;
        }
    fl.FL_NPTS(1) = n1;
    fl.FL_NPTS(2) = n2;
    write_field_line_listings(imax);
    const auto lines = test::read_lines("PASS 1.TXT.FDL");
    char lat[32];
    std::snprintf(lat, sizeof lat, "%12.6f", double(float(imax) / 100.0f));
    EXPECT_EQ(lines.at(0), "  GEOCNT_DIS     MAG_LON     MAG_LAT     fce(kHz)   Equator: " + std::string(lat));
    std::vector<int> rows;
    for (size_t k = 1; k < lines.size(); ++k) {
        EXPECT_EQ(lines[k].size(), 48u);
        rows.push_back(std::atoi(lines[k].substr(0, 12).c_str()));
    }
    // Direction 1 from its foot down to its second point comes first.
    for (int i = n1; i >= 2; --i) {
        EXPECT_EQ(rows.front(), i);
        rows.erase(rows.begin());
    }
    return rows;
}

std::vector<int> seq(int from, int to, int step) {
    std::vector<int> v;
    for (int i = from; i <= to; i += step) v.push_back(i);
    return v;
}
std::vector<int> cat(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(FieldLine, FdlListingThinsDirectionTwo) {
    EXPECT_EQ(fdl_rows(3, 400, 150), cat(seq(1, 149, 2), seq(150, 400, 2)));
    EXPECT_EQ(fdl_rows(3, 401, 150), cat(cat(seq(1, 149, 2), seq(150, 400, 2)), {401}));
    EXPECT_EQ(fdl_rows(3, 401, 151), cat(cat(seq(1, 150, 2), seq(151, 401, 2)), {401}));
    // Fewer than 200 points: every point once, the line is not cut off or repeated.
    EXPECT_EQ(fdl_rows(5, 57, 20), seq(1, 57, 1));
    EXPECT_EQ(fdl_rows(1, 1, 1), seq(1, 1, 1));
}

}  // namespace
}  // namespace zyr
