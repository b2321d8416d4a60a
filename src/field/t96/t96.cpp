// T96_01 entry: amplitudes and scale from the driving parameters, the magnetopause test, the
// blend across the boundary layer, and the model's own single-precision dipole.
#include <cmath>

#include "field/external_models.h"
#include "field/t96/t96_internal.h"

namespace zyr {

namespace {

// Amplitudes of the current systems: ring current (1), tail mode 2 (2-4), tail mode 3 (5-6),
// Region 1 (7-8), and the IMF reconnection efficiency (9); single-precision values.
constexpr double A1 = double(1.162f), A2 = double(22.344f), A3 = double(18.5f), A4 = double(2.602f),
                 A5 = double(6.903f), A6 = double(5.287f), A7 = double(0.579f), A8 = double(0.4462f),
                 A9 = double(0.785f);

constexpr double PDYN0 = 2.0;                 // reference dynamic pressure (nPa)
constexpr double EPS10 = double(3630.7f);     // reference coupling value
constexpr double AM0 = 70.0;                  // magnetopause scale (Earth radii)
constexpr double S0 = double(1.08f);          // magnetopause boundary coordinate
constexpr double X00 = double(5.48f);         // magnetopause position offset (Earth radii)
constexpr double DSIG = double(0.005f);       // half-width of the boundary layer
constexpr double DELIMFX = 20.0, DELIMFY = 10.0;  // IMF penetration scales (Earth radii)

}  // namespace

// Reads PARMOD(1..4) = Pdyn, Dst, By, Bz, tilt PS and GSM position; sets BX, BY, BZ, the
// external field (nT, GSM). The option argument is not read.
void T96_01(int32_t, const Vec<float, 10>& PARMOD, float PS, float X, float Y, float Z, float& BX, float& BY,
            float& BZ) {
    using namespace t96;
    const double pdyn = PARMOD(1), dst = PARMOD(2), byimf = PARMOD(3), bzimf = PARMOD(4);
    const double x = X, y = Y, z = Z;
    const double ps = PS;
    const double sps = std::sin(ps);

    const double depr = double(0.8f) * dst - 13.0 * std::sqrt(pdyn);
    const double bt = std::sqrt(byimf * byimf + bzimf * bzimf);
    double theta = 0.0;
    if (!(byimf == 0.0 && bzimf == 0.0)) {
        theta = std::atan2(byimf, bzimf);
        if (theta <= 0.0) theta = theta + double(6.2831854820251465);
    }
    const double ct = std::cos(theta), st = std::sin(theta);
    const double eps = 718.5 * std::sqrt(pdyn) * bt * std::sin(theta / 2.0);
    const double facteps = eps / EPS10 - 1.0;
    const double factpd = std::sqrt(pdyn / PDYN0) - 1.0;

    const double rcampl = -A1 * depr;
    const double tampl2 = A2 + A3 * factpd + A4 * facteps;
    const double tampl3 = A5 + A6 * factpd;
    const double b1ampl = A7 + A8 * facteps;
    const double b2ampl = 20.0 * b1ampl;
    const double reconn = A9;
    const double ximf = reconn * bt;

    const double xappa = std::pow(pdyn / PDYN0, double(0.14f));
    const double xappa3 = xappa * xappa * xappa;

    const double ys = y * ct - z * st;
    const double zs = z * ct + y * st;
    const double factimf = std::exp(x / DELIMFX - (ys / DELIMFY) * (ys / DELIMFY));
    const double oimfx = 0.0;
    const double oimfy = reconn * byimf * factimf;
    const double oimfz = reconn * bzimf * factimf;

    const double xx = xappa * x, yy = xappa * y, zz = xappa * z;

    // The boundary is a paraboloid-like surface closing into a cylinder tailward of x0 - a.
    const double x0 = X00 / xappa;
    const double am = AM0 / xappa;
    const double rho2 = y * y + z * z;
    const double asq = am * am;
    double xmxm = am + x - x0;
    if (xmxm < 0.0) xmxm = 0.0;
    const double axx0 = xmxm * xmxm;
    const double aro = asq + rho2;
    const double sigma = std::sqrt((aro + axx0 + std::sqrt((aro + axx0) * (aro + axx0) - 4.0 * asq * axx0)) /
                                   (2.0 * asq));

    double bx, by, bz;
    if (sigma < S0 + DSIG) {
        double cfx, cfy, cfz;
        DIPSHLD(ps, xx, yy, zz, cfx, cfy, cfz);
        double bxrc, byrc, bzrc, bxt2, byt2, bzt2, bxt3, byt3, bzt3;
        TAILRC96(sps, xx, yy, zz, bxrc, byrc, bzrc, bxt2, byt2, bzt2, bxt3, byt3, bzt3);
        double r1x, r1y, r1z;
        BIRK1TOT_02(ps, xx, yy, zz, r1x, r1y, r1z);
        double r2x, r2y, r2z;
        BIRK2TOT_02(ps, xx, yy, zz, r2x, r2y, r2z);
        double rimfx, rimfys, rimfzs;
        INTERCON(xx, xappa * ys, xappa * zs, rimfx, rimfys, rimfzs);
        const double rimfy = rimfys * ct + rimfzs * st;
        const double rimfz = rimfzs * ct - rimfys * st;

        const double fx = xappa3 * cfx + rcampl * bxrc + tampl2 * bxt2 + tampl3 * bxt3 + b1ampl * r1x +
                          b2ampl * r2x + ximf * rimfx;
        const double fy = xappa3 * cfy + rcampl * byrc + tampl2 * byt2 + tampl3 * byt3 + b1ampl * r1y +
                          b2ampl * r2y + ximf * rimfy;
        const double fz = xappa3 * cfz + rcampl * bzrc + tampl2 * bzt2 + tampl3 * bzt3 + b1ampl * r1z +
                          b2ampl * r2z + ximf * rimfz;

        if (sigma < S0 - DSIG) {
            bx = fx;
            by = fy;
            bz = fz;
        } else {
            // Boundary layer: fade from the inside field to the penetrated IMF minus the dipole.
            const double fint = 0.5 * (1.0 - (sigma - S0) / DSIG);
            const double fext = 0.5 * (1.0 + (sigma - S0) / DSIG);
            float qx, qy, qz;
            DIPOLE(PS, X, Y, Z, qx, qy, qz);
            bx = (fx + qx) * fint + oimfx * fext - qx;
            by = (fy + qy) * fint + oimfy * fext - qy;
            bz = (fz + qz) * fint + oimfz * fext - qz;
        }
    } else {
        // Outside (or an undefined sigma): the penetrated IMF minus the model dipole.
        float qx, qy, qz;
        DIPOLE(PS, X, Y, Z, qx, qy, qz);
        bx = oimfx - qx;
        by = oimfy - qy;
        bz = oimfz - qz;
    }
    BX = static_cast<float>(bx);
    BY = static_cast<float>(by);
    BZ = static_cast<float>(bz);
}

namespace t96 {

namespace {
// The sine and cosine of the last tilt persist, so that a run at one tilt computes them once.
int32_t dipole_m = 0;
float dipole_psi = 5.0f;
float dipole_sps = 0.0f, dipole_cps = 0.0f;
}  // namespace

// Reads PS, X, Y, Z (single precision) and the tilt cache; sets BX, BY, BZ (nT) and the cache.
void DIPOLE(float PS, float X, float Y, float Z, float& BX, float& BY, float& BZ) {
    if (!(dipole_m == 1 && std::fabs(PS - dipole_psi) < 1.0e-5f)) {
        dipole_sps = std::sin(PS);
        dipole_cps = std::cos(PS);
        dipole_psi = PS;
        dipole_m = 1;
    }
    const float sps = dipole_sps, cps = dipole_cps;
    const float P = X * X;
    const float U = Z * Z;
    const float V = 3.0f * Z * X;
    const float T = Y * Y;
    const float s = std::sqrt(P + T + U);
    const float s5 = s * s * s * s * s;
    const float Q = 30574.0f / s5;
    BX = Q * ((T + U - 2.0f * P) * sps - V * cps);
    BY = -3.0f * Y * Q * (X * sps + Z * cps);
    BZ = Q * ((P + T - 2.0f * U) * cps - V * sps);
}

}  // namespace t96

}  // namespace zyr
