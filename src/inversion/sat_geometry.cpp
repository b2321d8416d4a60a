// Field and ray geometry at the satellite.
#include "inversion/sat_geometry.h"

#include <cmath>

#include "common/blocks_inversion.h"
#include "common/blocks_run.h"
#include "field/field_entry.h"
#include "field/recalc.h"
#include "field/sat_frame.h"

namespace zyr {

namespace {

// Angle in degrees of a direction cosine, as the log shows it.
float cos_to_deg(double c) { return float(std::acos(c) * 180.0 / TILT_PI_BLOCK.PI8); }

// Model gyrofrequency (kHz, unscaled) and RI of RAY_DIR_GSM against the field at a GSM point.
void fh_ri_at(float x, float y, float z, float& fh, float& ri) {
    const auto& dir = SAT_RAY_GEOMETRY.RAY_DIR_GSM;
    Vec<double, 3> p{{double(x), double(y), double(z)}};
    Vec<double, 3> b;
    CAL_GMMODEL_FIELD(TILT_PI_BLOCK.PSI8, p, b);
    const double bm = std::sqrt(b(1) * b(1) + b(2) * b(2) + b(3) * b(3));
    fh = float(0.028 * bm);
    double c = (dir(1) * b(1) + dir(2) * b(2) + dir(3) * b(3)) / bm;
    // Rounding can put a ray along the field a hair beyond +-1, where arccos has no value.
    if (c > 1.0) c = 1.0;
    if (c < -1.0) c = -1.0;
    ri = float(TILT_PI_BLOCK.HALF_PI8 - std::acos(c));
}

}  // namespace

void GET_FIELD_SATELLITE() {
    auto& rg = SAT_RAY_GEOMETRY;
    const auto& so = SAT_ORBIT_BLOCK;
    Vec<double, 3> p{{double(so.SAT_GSM(1)), double(so.SAT_GSM(2)), double(so.SAT_GSM(3))}};
    Vec<double, 3> b;
    CAL_GMMODEL_FIELD(TILT_PI_BLOCK.PSI8, p, b);
    const double bm = std::sqrt(b(1) * b(1) + b(2) * b(2) + b(3) * b(3));
    for (int k = 1; k <= 3; ++k) rg.B_UNIT_SAT(k) = b(k) / bm;
    for (int k = 1; k <= 3; ++k) rg.B_GSM_ANGLES(k) = cos_to_deg(rg.B_UNIT_SAT(k));
    RUN_CONTROL_BLOCK.FCE_MODEL_SAT = float(0.028 * bm);
}

void RAY_COS_IN_GSM() {
    auto& rg = SAT_RAY_GEOMETRY;
    const auto& so = SAT_ORBIT_BLOCK;
    const double deg2rad = TILT_PI_BLOCK.DEG2RAD8;
    // pi/2 as a single-precision value, as the ray angles have always been measured.
    const double theta = 1.5707963705062866 - double(rg.RAY_EL) * deg2rad;
    const double phi = double(rg.RAY_AZ) * deg2rad;
    rg.RAY_THETA_PHI(1) = theta;
    rg.RAY_THETA_PHI(2) = phi;
    const float s = float(std::sin(theta));
    float x = float(std::cos(phi)) * s;
    float y = float(std::sin(phi)) * s;
    float z2 = 1.0f - x * x - y * y;
    if (z2 < 0.0f) z2 = 0.0f;
    float z = std::sqrt(z2);
    if (rg.RAY_EL < 0.0f) z = -z;
    rg.RAY_DIR_SAT(1) = x;
    rg.RAY_DIR_SAT(2) = y;
    rg.RAY_DIR_SAT(3) = z;
    for (int k = 1; k <= 3; ++k) rg.RAY_SAT_ANGLES(k) = cos_to_deg(rg.RAY_DIR_SAT(k));

    // One unit along the ray from the satellite, in GSM; normalising the difference keeps
    // the direction a unit vector also for a satellite frame that is not orthonormal.
    float px, py, pz;
    int32_t to_gsm = 1;
    SATGSM(x, y, z, px, py, pz, to_gsm);
    const float dx = px - so.SAT_GSM(1);
    const float dy = py - so.SAT_GSM(2);
    const float dz = pz - so.SAT_GSM(3);
    const float dm = std::sqrt(dx * dx + dy * dy + dz * dz);
    rg.RAY_DIR_GSM(1) = dx / dm;
    rg.RAY_DIR_GSM(2) = dy / dm;
    rg.RAY_DIR_GSM(3) = dz / dm;
    for (int k = 1; k <= 3; ++k) rg.RAY_GSM_ANGLES(k) = cos_to_deg(rg.RAY_DIR_GSM(k));
}

void CAL_DIPANGLE_SATELLITE() {
    const auto& rg = SAT_RAY_GEOMETRY;
    auto& rc = RUN_CONTROL_BLOCK;
    const auto& pi = TILT_PI_BLOCK;
    double c;
    if (rc.DUCT_MODE == 1) {
        c = 1.0;
    } else if (rc.DUCT_MODE == 2) {
        c = -1.0;
    } else {
        c = rg.RAY_DIR_GSM(1) * rg.B_UNIT_SAT(1) + rg.RAY_DIR_GSM(2) * rg.B_UNIT_SAT(2) +
            rg.RAY_DIR_GSM(3) * rg.B_UNIT_SAT(3);
        if (c > 1.0) c = 1.0;
        if (c < -1.0) c = -1.0;
    }
    const double a = std::acos(c);
    rc.RAY_B_ANGLE = float(a);
    rc.RI_SAT = float(pi.HALF_PI8 - double(rc.RAY_B_ANGLE));
    rc.RAY_B_ANGLE_DEG = float(a * 180.0 / pi.PI8);
    rc.RI_SAT_DEG = 90.0f - rc.RAY_B_ANGLE_DEG;
}

void RAY_IN_SAT() {
    auto& rg = SAT_RAY_GEOMETRY;
    const auto& so = SAT_ORBIT_BLOCK;
    const auto& pi = TILT_PI_BLOCK;
    double sigma;
    switch (RUN_CONTROL_BLOCK.DUCT_MODE) {
    case 1: sigma = 1.0; break;
    case 2: sigma = -1.0; break;
    default: return;
    }
    for (int k = 1; k <= 3; ++k) rg.RAY_DIR_GSM(k) = sigma * rg.B_UNIT_SAT(k);
    for (int k = 1; k <= 3; ++k) rg.RAY_GSM_ANGLES(k) = cos_to_deg(rg.RAY_DIR_GSM(k));
    float gx = float(double(so.SAT_GSM(1)) + rg.RAY_DIR_GSM(1));
    float gy = float(double(so.SAT_GSM(2)) + rg.RAY_DIR_GSM(2));
    float gz = float(double(so.SAT_GSM(3)) + rg.RAY_DIR_GSM(3));
    float xs, ys, zs;
    int32_t to_frame = -1;
    SATGSM(xs, ys, zs, gx, gy, gz, to_frame);
    const float r = std::sqrt(xs * xs + ys * ys + zs * zs);
    const float el = std::asin(zs / r);
    const float az = std::asin(ys / (r * std::cos(el)));
    rg.RAY_EL = float(double(el) * 180.0 / pi.PI8);
    rg.RAY_AZ = float(double(az) * 180.0 / pi.PI8);
    // Azimuth into [0, 360): arcsin alone only covers the half facing the nadir.
    if (xs < 0.0f) rg.RAY_AZ = 180.0f - rg.RAY_AZ;
    else if (rg.RAY_AZ < 0.0f) rg.RAY_AZ = rg.RAY_AZ + 360.0f;
}

void FH_DIP(float XS, float YS, float ZS, float& FH, float& RI) {
    float gx, gy, gz;
    int32_t to_gsm = 1;
    SATGSM(XS, YS, ZS, gx, gy, gz, to_gsm);
    fh_ri_at(gx, gy, gz, FH, RI);
}

void FH_DIP2(float D, float& FH, float& RI) {
    float gx, gy, gz;
    SATGSM2(D, gx, gy, gz);
    fh_ri_at(gx, gy, gz, FH, RI);
}

void SUN_GEI(int32_t IYEAR, int32_t IDAY, int32_t IHOUR, int32_t MIN, int32_t ISEC, float& SX, float& SY,
             float& SZ) {
    // The ephemeris sets nothing for a year outside its range: the Sun then reads as (1, 0, 0).
    float gst = 0.0f, slong = 0.0f, srasn = 0.0f, sdec = 0.0f;
    SUN_EARTH(IYEAR, IDAY, IHOUR, MIN, ISEC, gst, slong, srasn, sdec);
    SX = std::cos(sdec) * std::cos(srasn);
    SY = std::cos(sdec) * std::sin(srasn);
    SZ = std::sin(sdec);
}

}  // namespace zyr
