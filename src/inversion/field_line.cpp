// Field-line tracing: a fourth-order Runge-Kutta walk along the model field from the
// satellite to the Earth's surface, both ways, stepping in the satellite's magnetic meridian
// frame (MAGP) and evaluating the field in GSM.
#include "inversion/field_line.h"

#include <cmath>
#include <string>

#include "common/blocks_inversion.h"
#include "common/blocks_run.h"
#include "common/fortran.h"
#include "common/session_files.h"
#include "common/textfile.h"
#include "field/field_entry.h"
#include "field/rotations.h"
#include "field/sat_frame.h"
#include "inversion/path_table.h"
#include "platform/platform.h"
#include "run/output_names.h"

namespace zyr {

namespace {

constexpr double kStep = 0.005;       // Earth radii, in the dominant coordinate
constexpr double kStepNear = 0.001;   // the last steps before the surface

// Field only: no caller of the tracer reads the gradient.
inline void field_at(double ps, double x, double y, double z, Vec<double, 3>& b) {
    Vec<double, 3> p{{x, y, z}};
    CAL_GMMODEL_FIELD(ps, p, b);
}

// MAG latitude (degrees) of a point with MAG z and geocentric distance r.
float mag_latitude(float z, double r) {
    double c = double(z) / r;
    // z rounded to single precision can exceed r by an ulp on the dipole axis.
    if (c > 1.0) c = 1.0;
    if (c < -1.0) c = -1.0;
    return float(90.0 - std::acos(c) * 180.0 / TILT_PI_BLOCK.PI8);
}

// MAGP point (held in double) to MAG, single precision.
void magp_to_mag(const double p[3], float mag[3]) {
    float xp = float(p[0]), yp = float(p[1]), zp = float(p[2]);
    int32_t j = -1;
    MAG_MAGP(mag[0], mag[1], mag[2], xp, yp, zp, j);
}

// MAG to GSM through SM, single precision.
void mag_to_gsm(float mag[3], float gsm[3]) {
    float sm[3];
    int32_t j = 1;
    MAGSM(mag[0], mag[1], mag[2], sm[0], sm[1], sm[2], j);
    SMGSM(sm[0], sm[1], sm[2], gsm[0], gsm[1], gsm[2], j);
}

// GSM point (double) back into MAGP, rotated in single precision and held in double.
void gsm_to_magp(const double n[3], double pn[3]) {
    float g[3] = {float(n[0]), float(n[1]), float(n[2])};
    float sm[3], mag[3], p[3];
    int32_t jm = -1, jp = 1;
    SMGSM(sm[0], sm[1], sm[2], g[0], g[1], g[2], jm);
    MAGSM(mag[0], mag[1], mag[2], sm[0], sm[1], sm[2], jm);
    MAG_MAGP(mag[0], mag[1], mag[2], p[0], p[1], p[2], jp);
    for (int k = 0; k < 3; ++k) pn[k] = p[k];
}

// The satellite in MAGP.
void satellite_magp(double p[3]) {
    auto& so = SAT_ORBIT_BLOCK;
    float mag[3] = {so.SAT_MAG(1), so.SAT_MAG(2), so.SAT_MAG(3)};
    float q[3];
    int32_t j = 1;
    MAG_MAGP(mag[0], mag[1], mag[2], q[0], q[1], q[2], j);
    for (int k = 0; k < 3; ++k) p[k] = q[k];
}

double norm3(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// One point of a line as it is stored.
struct LinePoint {
    float mag[3];
    double gsm[3];
    float mlon;
    float mlat;
};

// Position, MAG coordinates and GSM position of the MAGP point p.
LinePoint line_point(const double p[3]) {
    LinePoint lp;
    magp_to_mag(p, lp.mag);
    const double r = norm3(p);
    lp.mlon = mag_longitude(lp.mag[0], lp.mag[1]);
    lp.mlat = mag_latitude(lp.mag[2], r);
    float mag[3] = {lp.mag[0], lp.mag[1], lp.mag[2]};
    float g[3];
    mag_to_gsm(mag, g);
    for (int k = 0; k < 3; ++k) lp.gsm[k] = g[k];
    return lp;
}

// One Runge-Kutta step in the coordinate k where the field is strongest, from x with the
// signed step h (+h along +B); x_k advances by exactly |h|, the two others follow
// dx_m/dx_k = B_m/B_k. Returns false, with n = x, when the step is refused: no component
// dominates (a field null, or a field that is not a number) or the end point is not finite.
bool runge_kutta_step(double ps, const double x[3], double h, double& fce, double n[3]) {
    Vec<double, 3> b;
    field_at(ps, x[0], x[1], x[2], b);
    fce = 0.028 * std::sqrt(b(1) * b(1) + b(2) * b(2) + b(3) * b(3));
    for (int m = 0; m < 3; ++m) n[m] = x[m];
    // The dominant component; of equal ones the first wins.
    int k = 0;
    double bmax = 0.0;
    for (int m = 1; m <= 3; ++m) {
        if (std::fabs(b(m)) > bmax) {
            bmax = std::fabs(b(m));
            k = m;
        }
    }
    if (k == 0) return false;
    const double step = b(k) > 0.0 ? h : -h;
    const int m1 = k == 1 ? 2 : 1;
    const int m2 = k == 3 ? 2 : 3;
    const Vec<double, 3> x0{{x[0], x[1], x[2]}};
    double q1[2], q2[2], q3[2], q4[2];
    q1[0] = b(m1) / b(k);
    q1[1] = b(m2) / b(k);
    Vec<double, 3> pt, q;
    // Slope at x_k + dk, x_m + f * (previous slope).
    auto slope_at = [&](double dk, const double* qprev, double f, double* qout) {
        pt(k) = x0(k) + dk;
        pt(m1) = x0(m1) + f * qprev[0];
        pt(m2) = x0(m2) + f * qprev[1];
        field_at(ps, pt(1), pt(2), pt(3), q);
        qout[0] = q(m1) / q(k);
        qout[1] = q(m2) / q(k);
    };
    const double half = step / 2.0;
    slope_at(half, q1, half, q2);
    slope_at(half, q2, half, q3);
    slope_at(step, q3, step, q4);
    Vec<double, 3> xn;
    xn(k) = x0(k) + step;
    xn(m1) = x0(m1) + (step / 6.0) * (q1[0] + 2.0 * q2[0] + 2.0 * q3[0] + q4[0]);
    xn(m2) = x0(m2) + (step / 6.0) * (q1[1] + 2.0 * q2[1] + 2.0 * q3[1] + q4[1]);
    if (!std::isfinite(xn(1)) || !std::isfinite(xn(2)) || !std::isfinite(xn(3))) return false;
    for (int m = 0; m < 3; ++m) n[m] = xn(m + 1);
    return true;
}

// Runge-Kutta step from the GSM point g with step h; false when the step was refused.
bool field_step(const double g[3], double h, double& fce, double n[3]) {
    return runge_kutta_step(TILT_PI_BLOCK.PSI8, g, h, fce, n);
}

// Whether the first step of a direction runs the way that direction must go.
bool first_step_ok(int dir, double c) {
    const int32_t dm = RUN_CONTROL_BLOCK.DUCT_MODE;
    const bool along = (dir == 1) == (dm == 1);  // this direction goes along +B
    if (dm != 1 && dm != 2) return true;
    return along ? c >= 0.0 : c <= 0.0;
}

// The tracing of one direction, as both tracers do it, with the first step h0. on_point is
// told each point stored (index, distance, point, FCE); it returns false to end the
// direction. Returns the number of points stored.
template <class OnPoint>
int trace_one_direction(int dir, bool keep_meridian, OnPoint on_point, double h0 = kStep) {
    const auto& rg = SAT_RAY_GEOMETRY;
    const auto& path = RAY_PATH_TABLE;
    double h = h0;
    bool checked = false;
    int i = 0;
restart:
    i = 0;
    double s = 0.0;
    double p[3];
    satellite_magp(p);
    if (keep_meridian) p[1] = 0.0;
    while (true) {
        const LinePoint lp = line_point(p);
        double fce = 0.0, n[3];
        bool moved = field_step(lp.gsm, h, fce, n);
        ++i;
        if (i > kMaxPathPoints) return kMaxPathPoints;
        if (!on_point(i, s, lp, fce)) return i;
        if (!moved) return i;  // no field to follow here
        while (true) {
            double pn[3];
            gsm_to_magp(n, pn);
            if (keep_meridian) pn[1] = 0.0;
            if (path.TILT_DEG != 0.0f) {
                double ang = path.TILT_RAD;
                CHANGE_ANGLE(p[0], p[2], pn[0], pn[2], ang);
            }
            const double d[3] = {pn[0] - p[0], pn[1] - p[1], pn[2] - p[2]};
            const double ds = norm3(d);
            if (!checked) {
                checked = true;
                const double c = ((n[0] - lp.gsm[0]) * rg.B_UNIT_SAT(1) + (n[1] - lp.gsm[1]) * rg.B_UNIT_SAT(2) +
                                  (n[2] - lp.gsm[2]) * rg.B_UNIT_SAT(3)) /
                                 ds;
                if (!first_step_ok(dir, c)) {
                    h = -h;
                    goto restart;
                }
            }
            if (norm3(pn) > 1.0) {  // above the surface: accepted
                s = s + ds;
                for (int k = 0; k < 3; ++k) p[k] = pn[k];
                break;
            }
            // At or below the surface: one finer try from the same point, then the end.
            if (std::fabs(h) != kStep) return i;
            h = std::copysign(kStepNear, h);
            double fce_again;
            if (!field_step(lp.gsm, h, fce_again, n)) return i;
        }
    }
}

// Writes the path listing file rows for points 1..NFL.
void write_path_rows(TextFile& f) {
    const auto& path = RAY_PATH_TABLE;
    const int n = path.NFL < kMaxPathPoints ? path.NFL : kMaxPathPoints;
    for (int i = 1; i <= n; ++i) {
        const float x = float(path.PATH_XGSM(i)), y = float(path.PATH_YGSM(i)), z = float(path.PATH_ZGSM(i));
        const float r = std::sqrt(x * x + y * y + z * z);
        f.writef("(I4,6F12.6)", i, path.PATH_DIST(i), r, path.PATH_MLON(i), path.PATH_MLAT(i), path.PATH_FH(i),
                 bk_degrees(path.PATH_RI(i)));
    }
}

bool open_listing(TextFile& f, const std::string& name) {
    if (f.open(name, TextFile::Mode::Replace)) return true;
    record_file_failure("cannot write the listing file " + name + ": " + f.open_failure());
    return false;
}

}  // namespace

void RUNG_KUT_4(double& PS, double& X, double& Y, double& Z, double& FCE, double& H, double& XN, double& YN,
                double& ZN) {
    const double x[3] = {X, Y, Z};
    double n[3];
    runge_kutta_step(PS, x, H, FCE, n);
    XN = n[0];
    YN = n[1];
    ZN = n[2];
}

void CHANGE_ANGLE(double& X0, double& Z0, double& X1, double& Z1, double& ANG) {
    const double l = std::sqrt((X1 - X0) * (X1 - X0) + (Z1 - Z0) * (Z1 - Z0));
    if (l == 0.0) return;  // no step to turn
    const double ux = (X1 - X0) / l, uz = (Z1 - Z0) / l;
    const double c = std::cos(ANG), s = std::sin(ANG);
    X1 = X0 + l * c * (ux * c - uz * s);
    Z1 = Z0 + l * c * (ux * s + uz * c);
}

void FHRI_FIELD_LINE() {
    auto& fl = FIELD_LINE_TABLES;
    auto& rc = RUN_CONTROL_BLOCK;
    auto& so = SAT_ORBIT_BLOCK;
    const int32_t itrace = TRACE_BLOCK.ITRACE;
    if (itrace != 2) {
        for (int j = 1; j <= 2; ++j) {
            for (int i = 1; i <= kMaxPathPoints; ++i) {
                fl.FL_DIST(j, i) = 0.0f;
                fl.FL_FH(j, i) = 0.0f;
                fl.FL_RI(j, i) = 0.0f;
            }
        }
        const float ri = float(TILT_PI_BLOCK.HALF_PI8 - std::fabs(RAY_PATH_TABLE.TILT_RAD));
        for (int j = 1; j <= 2; ++j) {
            trace_one_direction(j, false, [&](int i, double s, const LinePoint& lp, double fce) {
                fl.FL_XMAG(j, i) = lp.mag[0];
                fl.FL_YMAG(j, i) = lp.mag[1];
                fl.FL_ZMAG(j, i) = lp.mag[2];
                fl.FL_XGSM(j, i) = lp.gsm[0];
                fl.FL_YGSM(j, i) = lp.gsm[1];
                fl.FL_ZGSM(j, i) = lp.gsm[2];
                fl.FL_DIST(j, i) = float(s);
                fl.FL_FH(j, i) = float(fce * double(rc.FCE_SCALE));
                fl.FL_RI(j, i) = ri;
                fl.FL_MLON(j, i) = lp.mlon;
                fl.FL_MLAT(j, i) = lp.mlat;
                fl.FL_NPTS(j) = i;
                return true;
            });
        }
        // The apex of the line: the farthest point of direction 2 (first of equals).
        const int n2 = fl.FL_NPTS(2);
        int imax = 1;
        float lshell = 0.0f;
        for (int i = 1; i <= n2; ++i) {
            const float x = fl.FL_XMAG(2, i), y = fl.FL_YMAG(2, i), z = fl.FL_ZMAG(2, i);
            const float r = std::sqrt(x * x + y * y + z * z);
            if (r > lshell) {
                lshell = r;
                imax = i;
            }
        }
        so.LSHELL = lshell;
        so.INV_LAT = (std::fabs(fl.FL_MLAT(1, fl.FL_NPTS(1))) + std::fabs(fl.FL_MLAT(2, n2))) * 0.5f;
        if (rc.IDEBUG != 0) write_field_line_listings(imax);
    }

    // The first trace runs along direction 1, the second along direction 2.
    const int j = itrace == 1 ? 1 : 2;
    auto& path = RAY_PATH_TABLE;
    path.NFL = fl.FL_NPTS(j);
    for (int i = 1; i <= path.NFL; ++i) {
        path.PATH_XMAG(i) = fl.FL_XMAG(j, i);
        path.PATH_YMAG(i) = fl.FL_YMAG(j, i);
        path.PATH_ZMAG(i) = fl.FL_ZMAG(j, i);
        path.PATH_XGSM(i) = fl.FL_XGSM(j, i);
        path.PATH_YGSM(i) = fl.FL_YGSM(j, i);
        path.PATH_ZGSM(i) = fl.FL_ZGSM(j, i);
        path.PATH_DIST(i) = fl.FL_DIST(j, i);
        path.PATH_FH(i) = fl.FL_FH(j, i);
        path.PATH_RI(i) = fl.FL_RI(j, i);
        path.PATH_MLON(i) = fl.FL_MLON(j, i);
        path.PATH_MLAT(i) = fl.FL_MLAT(j, i);
    }
    if (rc.IDEBUG != 0) write_path_listing();
}

void write_field_line_listings(int32_t imax) {
    const auto& fl = FIELD_LINE_TABLES;
    auto geocentric = [&](int j, int i) {
        return std::sqrt(fl.FL_XGSM(j, i) * fl.FL_XGSM(j, i) + fl.FL_YGSM(j, i) * fl.FL_YGSM(j, i) +
                         fl.FL_ZGSM(j, i) * fl.FL_ZGSM(j, i));
    };
    for (int j = 1; j <= 2; ++j) {
        TextFile f;
        if (!open_listing(f, kFieldLineListings[j - 1])) continue;
        for (int i = 1; i <= fl.FL_NPTS(j); ++i)
            f.writef("(3F9.3,I5)", fl.FL_MLON(j, i), fl.FL_MLAT(j, i), geocentric(j, i), i);
        f.close();
    }

    TextFile f;
    if (!open_own_output(f, InputOutput::FieldLine, "listing")) return;
    const int n1 = fl.FL_NPTS(1), n2 = fl.FL_NPTS(2);
    if (imax < 1) imax = 1;
    if (imax > n2 && n2 >= 1) imax = n2;
    f.writef("(2X,A,3(5X,A),3X,A,F12.6)", "GEOCNT_DIS", "MAG_LON", "MAG_LAT", "fce(kHz)", "Equator: ",
             fl.FL_MLAT(2, imax));
    auto row = [&](int j, int i) {
        f.writef("(4F12.6)", geocentric(j, i), fl.FL_MLON(j, i), fl.FL_MLAT(j, i), fl.FL_FH(j, i));
    };
    // From the foot of direction 1 to the satellite, which opens direction 2.
    for (int i = n1; i >= 2; --i) row(1, i);
    // Direction 2 thinned to about 200 rows; a short line is listed whole.
    const int stride = n2 / 200 > 1 ? n2 / 200 : 1;
    for (int i = 1; i <= imax - 1; i += stride) row(2, i);
    for (int i = imax; i <= n2; i += stride) row(2, i);
    if (n2 % stride != 0) row(2, n2);
    f.close();
}

void write_path_listing() {
    const char* name = RUN_CONTROL_BLOCK.DUCT_MODE == 2 ? kAntiparallelRayListing : kParallelRayListing;
    TextFile f;
    if (!open_listing(f, name)) return;
    f.writef("(3X,A,4X,A,2X,A,4(5X,A))", "K", "R_RAY(K)", "GEOCNT_DIS", "MAG_LON", "MAG_LAT", "fB(kHz)", "BK(Deg)");
    write_path_rows(f);
    f.close();
}

void FHRI_FIELD_LINEP() {
    auto& path = RAY_PATH_TABLE;
    auto& rc = RUN_CONTROL_BLOCK;
    auto& so = SAT_ORBIT_BLOCK;
    const auto& pi = TILT_PI_BLOCK;
    // Latitude of the path's end per trace: the second trace reports the mean of both.
    static float end_latitude[2] = {0.0f, 0.0f};
    for (int i = 1; i <= kMaxPathPoints; ++i) {
        path.PATH_DIST(i) = 0.0f;
        path.PATH_FH(i) = 0.0f;
        path.PATH_RI(i) = 0.0f;
    }
    const float ri = float(pi.HALF_PI8 - std::fabs(path.TILT_RAD));
    path.NFL = trace_one_direction(1, true, [&](int i, double s, const LinePoint& lp, double fce) {
        path.PATH_XMAG(i) = lp.mag[0];
        path.PATH_YMAG(i) = lp.mag[1];
        path.PATH_ZMAG(i) = lp.mag[2];
        path.PATH_XGSM(i) = lp.gsm[0];
        path.PATH_YGSM(i) = lp.gsm[1];
        path.PATH_ZGSM(i) = lp.gsm[2];
        path.PATH_DIST(i) = float(s);
        path.PATH_FH(i) = float(fce * double(rc.FCE_SCALE));
        path.PATH_RI(i) = ri;
        path.PATH_MLON(i) = lp.mlon;
        path.PATH_MLAT(i) = lp.mlat;
        path.NFL = i;
        return true;
    });
    const int n = path.NFL;

    const int itrace = TRACE_BLOCK.ITRACE;
    const float lat_end = std::fabs(path.PATH_MLAT(n));
    if (itrace <= 1) {
        end_latitude[0] = lat_end;
        so.INV_LAT = lat_end;
    } else {
        end_latitude[1] = lat_end;
        so.INV_LAT = (end_latitude[0] + end_latitude[1]) * 0.5f;
    }

    float lshell = 0.0f;
    if (path.TILT_DEG == 0.0f) {
        int imax = 1;
        for (int i = 1; i <= n; ++i) {
            const float x = path.PATH_XMAG(i), y = path.PATH_YMAG(i), z = path.PATH_ZMAG(i);
            const float r = std::sqrt(x * x + y * y + z * z);
            if (r > lshell) {
                lshell = r;
                imax = i;
            }
        }
        if (imax == 1 || imax == n) {
            // The path does not reach the apex: follow the line the other way from the
            // satellite up to the magnetic equator; the last distance there is the L shell.
            // Without a duct mode no direction check turns the first step, so the way back
            // must start against the path's own first step.
            const bool north = so.SAT_MLAT >= 0.0f;
            const bool ducted = rc.DUCT_MODE == 1 || rc.DUCT_MODE == 2;
            trace_one_direction(
                2, true,
                [&](int, double, const LinePoint& lp, double) {
                    if ((lp.mlat >= 0.0f) != north) return false;
                    lshell = std::sqrt(lp.mag[0] * lp.mag[0] + lp.mag[1] * lp.mag[1] + lp.mag[2] * lp.mag[2]);
                    return true;
                },
                ducted ? kStep : -kStep);
        }
        lshell = float(nint(lshell * 1000.0f)) / 1000.0f;
    }
    so.LSHELL = lshell;
    if (rc.IDEBUG > 0) write_path_listing();
}

}  // namespace zyr
