// The path table of the current trace: the straight-ray path, and reading the gyrofrequency,
// the angle RI and the position at a distance along the path.
#include "inversion/path_table.h"

#include <cmath>

#include "common/blocks_inversion.h"
#include "common/blocks_run.h"
#include "common/session_files.h"
#include "common/textfile.h"
#include "field/field_entry.h"
#include "field/rotations.h"
#include "platform/platform.h"

namespace zyr {

namespace {

// Number of usable points of the table: NFL kept inside the storage.
int path_points() {
    const int n = RAY_PATH_TABLE.NFL;
    if (n < 1) return 1;
    return n < kMaxPathPoints ? n : kMaxPathPoints;
}

// Interval of distance r on a path of n points: the last point with distance <= r. Called
// with dist(1) <= r < dist(n), n >= 2; the distances strictly increase, so a bisection
// finds the same point as a scan upward from point 1.
int path_interval(float r, int n) {
    const auto& dist = RAY_PATH_TABLE.PATH_DIST;
    int lo = 1;  // dist(lo) <= r
    int hi = n;  // dist(hi) > r
    while (hi - lo > 1) {
        const int mid = lo + (hi - lo) / 2;
        if (dist(mid) <= r) lo = mid;
        else hi = mid;
    }
    return lo;
}

// "fHRI_RAY.DAT": the straight path with the magnetic coordinates of its points.
void write_ray_path_listing() {
    const auto& path = RAY_PATH_TABLE;
    TextFile f;
    if (!f.open(kStraightRayListing, TextFile::Mode::Replace)) {
        record_file_failure(std::string("cannot write the listing file ") + kStraightRayListing + ": " +
                            f.open_failure());
        return;
    }
    f.writef("(A)", "K,R_RAY(K),GEOCENTRIC_DIS,MAGLON,MAGLAT,fH,BK");
    for (int i = 1; i <= path.NFL; ++i) {
        float g[3] = {float(path.PATH_XGSM(i)), float(path.PATH_YGSM(i)), float(path.PATH_ZGSM(i))};
        const float r = std::sqrt(g[0] * g[0] + g[1] * g[1] + g[2] * g[2]);
        float sm[3], mag[3];
        int32_t to_sm = -1;
        SMGSM(sm[0], sm[1], sm[2], g[0], g[1], g[2], to_sm);
        MAGSM(mag[0], mag[1], mag[2], sm[0], sm[1], sm[2], to_sm);
        const float mlon = mag_longitude(mag[0], mag[1]);
        // On the dipole axis rounding can put |z| an ulp beyond r.
        double c = double(mag[2]) / double(r);
        if (c > 1.0) c = 1.0;
        if (c < -1.0) c = -1.0;
        const float mlat = float(90.0 - std::acos(c) * 180.0 / TILT_PI_BLOCK.PI8);
        f.writef("(I4,6F12.6)", i, path.PATH_DIST(i), r, mlon, mlat, path.PATH_FH(i), bk_degrees(path.PATH_RI(i)));
    }
    f.close();
}

// Where r falls on the path and which points carry the interpolation.
struct PathStencil {
    int i0 = 1;      // base point
    int i1 = 0;      // other points; 0 when not used
    int i2 = 0;
    bool at_end = false;  // r at or beyond the last point (or before the first)
};

PathStencil path_stencil(float r) {
    const auto& dist = RAY_PATH_TABLE.PATH_DIST;
    const int n = path_points();
    PathStencil st;
    if (r >= dist(n)) {
        st.i0 = n;
        st.at_end = true;
        return st;
    }
    if (n == 1 || r < dist(1)) {  // before the satellite: its own values
        st.i0 = 1;
        st.at_end = true;
        return st;
    }
    int i0 = path_interval(r, n);
    if (i0 > n - 1) i0 = n - 1;  // r not comparable (NaN): stay inside the table
    st.i0 = i0;
    if (n == 2) {  // two points: the straight line through them
        st.i1 = 2;
        st.i0 = 1;
        return st;
    }
    if (i0 == 1) {
        st.i1 = 2;
        st.i2 = 3;
    } else {
        st.i1 = i0 - 1;
        st.i2 = i0 + 1;
    }
    return st;
}

// Value at distance r of the quantity f: the parabola through the stencil's three points,
// or the line through its two.
template <class Table>
float path_value(const PathStencil& st, float r, const Table& f) {
    const auto& dist = RAY_PATH_TABLE.PATH_DIST;
    const float x0 = dist(st.i0);
    const float f0 = float(f(st.i0));
    if (st.at_end) return f0;
    const float d = r - x0;
    const float d1 = dist(st.i1) - x0;
    const float f1 = float(f(st.i1));
    if (st.i2 == 0) return f0 + (f1 - f0) / d1 * d;
    const float d2 = dist(st.i2) - x0;
    const float f2 = float(f(st.i2));
    const float den = d1 * d1 * d2 - d2 * d2 * d1;
    const float a = ((f1 - f0) * d2 - (f2 - f0) * d1) / den;
    const float b = ((f2 - f0) * (d1 * d1) - (f1 - f0) * (d2 * d2)) / den;
    return f0 + b * d + a * (d * d);
}

}  // namespace

float mag_longitude(float x, float y) {
    if (x == 0.0f) return y >= 0.0f ? 90.0f : 270.0f;
    const float a = float(double(std::atan(std::fabs(y / x))) * 180.0 / TILT_PI_BLOCK.PI8);
    if (x > 0.0f) return y >= 0.0f ? a : 360.0f - a;
    return y >= 0.0f ? 180.0f - a : 180.0f + a;
}

float bk_degrees(float ri) {
    double bk = 90.0 - double(ri) * 180.0 / TILT_PI_BLOCK.PI8;
    if (bk < 0.0) bk = 0.0;
    if (bk > 180.0) bk = 180.0;
    return float(bk);
}

void FHRI_RAY_PATH() {
    auto& path = RAY_PATH_TABLE;
    const auto& rg = SAT_RAY_GEOMETRY;
    const auto& so = SAT_ORBIT_BLOCK;
    const auto& pi = TILT_PI_BLOCK;
    const double fce_scale = RUN_CONTROL_BLOCK.FCE_SCALE;
    const float rm_max = PROFILE_MODEL_BLOCK.RM_MAX;
    for (int i = 1; i <= kMaxPathPoints; ++i) {
        path.PATH_DIST(i) = 0.0f;
        path.PATH_FH(i) = 0.0f;
        path.PATH_RI(i) = 0.0f;
    }
    int i = 0;
    double s = 0.0;
    while (true) {
        Vec<double, 3> p;
        for (int k = 1; k <= 3; ++k) p(k) = double(so.SAT_GSM(k)) + s * rg.RAY_DIR_GSM(k);
        if (std::sqrt(p(1) * p(1) + p(2) * p(2) + p(3) * p(3)) < 1.0) break;  // into the Earth
        Vec<double, 3> b;
        CAL_GMMODEL_FIELD(pi.PSI8, p, b);
        const double bm = std::sqrt(b(1) * b(1) + b(2) * b(2) + b(3) * b(3));
        const double fce = 0.028 * bm;
        double c = (rg.RAY_DIR_GSM(1) * b(1) + rg.RAY_DIR_GSM(2) * b(2) + rg.RAY_DIR_GSM(3) * b(3)) / bm;
        if (c > 1.0) c = 1.0;
        if (c < -1.0) c = -1.0;
        const double ri = pi.HALF_PI8 - std::acos(c);
        if (++i > kMaxPathPoints) break;
        path.PATH_XGSM(i) = p(1);
        path.PATH_YGSM(i) = p(2);
        path.PATH_ZGSM(i) = p(3);
        path.PATH_DIST(i) = float(s);
        path.PATH_FH(i) = float(fce * fce_scale);
        path.PATH_RI(i) = float(ri);
        path.NFL = i;
        if (s >= double(rm_max)) break;
        s = s + 0.005;
    }
    if (RUN_CONTROL_BLOCK.IDEBUG > 0) write_ray_path_listing();
}

// Reads PATH_DIST, PATH_FH, PATH_RI, NFL and DUCT_MODE; sets FH and RI at distance r.
void GET_FHRI(float R, float& FH, float& RI) {
    const auto& path = RAY_PATH_TABLE;
    const PathStencil st = path_stencil(R);
    FH = path_value(st, R, path.PATH_FH);
    if (st.at_end) RI = path.PATH_RI(st.i0);
    else if (RUN_CONTROL_BLOCK.DUCT_MODE == 0) RI = path_value(st, R, path.PATH_RI);
    else RI = path.PATH_RI(1);  // a ducted path keeps the satellite's angle
}

// Reads PATH_DIST, the GSM positions and NFL; sets X, Y, Z at distance r.
void GET_RAY_GSM(float R, float& X, float& Y, float& Z) {
    const auto& path = RAY_PATH_TABLE;
    const PathStencil st = path_stencil(R);
    X = path_value(st, R, path.PATH_XGSM);
    Y = path_value(st, R, path.PATH_YGSM);
    Z = path_value(st, R, path.PATH_ZGSM);
}

}  // namespace zyr
