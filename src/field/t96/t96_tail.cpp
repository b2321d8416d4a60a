// Ring current and the two tail modes of the T96_01 model: a hinged, warped current sheet
// shared by the three systems, their sheet fields, and their Cartesian-harmonic shielding.
#include <cmath>

#include "field/t96/t96_cartesian_shield.h"
#include "field/t96/t96_internal.h"

namespace zyr::t96 {

namespace {

// The hinged and warped current sheet at the current point. TAILRC96 fills it before it calls
// the sheet-field routines, which read it; it is valid only within one TAILRC96 call.
struct SheetGeometry {
    double cps;      // cosine of the local sheet tilt
    double sps;      // sine of the local sheet tilt
    double dpsrr;    // derivative of the sheet tilt with respect to r, divided by r
    double zshift;   // asymptotic Z shift of the sheet (tail mode 3)
    double warp;     // Z displacement of the sheet flanks
    double d;        // half-thickness of the tail sheet
    double xs;       // X in the hinged frame
    double zs;       // Z in the hinged frame, warped
    double dxsx, dxsy, dxsz;
    double dzsx, dzsy, dzsz;
    double dzetas;   // sqrt(zs^2 + d^2)
    double ddzetadx, ddzetady, ddzetadz;
    double zsww;     // Z in the hinged frame without the warp
};
SheetGeometry T96_SHEET_GEOMETRY;

constexpr double RH = 9.0, DR = 4.0, G = 10.0, D0 = 2.0, DELTADY = 10.0;

// Reads XSH (xs of the sheet, shifted or not), Y and the sheet geometry; sets the distance RHOS
// from the sheet's axis in the hinged frame and its gradient (along Y at the axis itself).
void in_sheet_distance(double XSH, double Y, double& RHOS, double& DRHOSDX, double& DRHOSDY, double& DRHOSDZ) {
    const SheetGeometry& g = T96_SHEET_GEOMETRY;
    RHOS = std::sqrt(XSH * XSH + Y * Y);
    if (RHOS < 1.0e-5) {
        DRHOSDX = 0.0;
        DRHOSDY = Y < 0.0 ? -1.0 : 1.0;
        DRHOSDZ = 0.0;
    } else {
        DRHOSDX = XSH * g.dxsx / RHOS;
        DRHOSDY = (XSH * g.dxsy + Y) / RHOS;
        DRHOSDZ = XSH * g.dxsz / RHOS;
    }
}

// Field increments of one disk-shaped sheet term of amplitude F and scale BETA, given the
// sheet-normal distance ZETA, the in-sheet distance RHOS and their gradients; XSH is the shifted
// xs of the sheet (xs itself for the ring current).
void add_disk_term(double F, double BETA, double X, double Y, double Z, double ZETA, double DZETADX,
                   double DZETADY, double DZETADZ, double RHOS, double DRHOSDX, double DRHOSDY, double DRHOSDZ,
                   double XSH, double& BX, double& BY, double& BZ) {
    const SheetGeometry& g = T96_SHEET_GEOMETRY;
    const double zb = ZETA + BETA;
    const double rp = RHOS + BETA;
    const double rm = RHOS - BETA;
    const double s1 = std::sqrt(zb * zb + rp * rp);
    const double s2 = std::sqrt(zb * zb + rm * rm);
    const double ds1ddz = zb / s1;
    const double ds2ddz = zb / s2;
    const double ds1drhos = rp / s1;
    const double ds2drhos = rm / s2;
    const double ds1dx = ds1ddz * DZETADX + ds1drhos * DRHOSDX;
    const double ds1dy = ds1ddz * DZETADY + ds1drhos * DRHOSDY;
    const double ds1dz = ds1ddz * DZETADZ + ds1drhos * DRHOSDZ;
    const double ds2dx = ds2ddz * DZETADX + ds2drhos * DRHOSDX;
    const double ds2dy = ds2ddz * DZETADY + ds2drhos * DRHOSDY;
    const double ds2dz = ds2ddz * DZETADZ + ds2drhos * DRHOSDZ;

    const double s1ts2 = s1 * s2;
    const double s1ps2 = s1 + s2;
    const double s1ps2sq = s1ps2 * s1ps2;
    const double fac1 = std::sqrt(s1ps2sq - (2.0 * BETA) * (2.0 * BETA));
    const double as = fac1 / (s1ts2 * s1ps2sq);
    const double term1 = 1.0 / (s1ts2 * s1ps2 * fac1);
    const double fac2 = as / s1ps2sq;
    const double dasds1 = term1 - fac2 / s1 * (s2 * s2 + s1 * (3.0 * s1 + 4.0 * s2));
    const double dasds2 = term1 - fac2 / s2 * (s1 * s1 + s2 * (3.0 * s2 + 4.0 * s1));
    const double dasdx = dasds1 * ds1dx + dasds2 * ds2dx;
    const double dasdy = dasds1 * ds1dy + dasds2 * ds2dy;
    const double dasdz = dasds1 * ds1dz + dasds2 * ds2dz;

    BX = BX + F * ((2.0 * as + Y * dasdy) * g.sps - XSH * dasdz + as * g.dpsrr * (Y * Y * g.cps + Z * g.zsww));
    BY = BY - F * Y * (as * g.dpsrr * g.xs + dasdz * g.cps + dasdx * g.sps);
    BZ = BZ + F * ((2.0 * as + Y * dasdy) * g.cps + XSH * dasdx - as * g.dpsrr * (X * g.zsww + Y * Y * g.sps));
}

// Reads position and the sheet geometry; sets the field of the two-term ring current, a
// disk-shaped sheet in the hinged frame without the flank warp.
void RINGCURR96(double X, double Y, double Z, double& BX, double& BY, double& BZ) {
    const SheetGeometry& g = T96_SHEET_GEOMETRY;
    constexpr double D0RC = 2.0, DELTADX = 0.0, XD = 0.0, XLDX = 4.0;
    constexpr double F[2] = {569.895366, -1603.386993};
    constexpr double BETA[2] = {2.722188, 3.766875};

    const double dzsy = g.xs * Y * g.dpsrr;  // the sheet's Y slope without the warp
    const double xxd = X - XD;
    const double fdx = 0.5 * (1.0 + xxd / std::sqrt(xxd * xxd + XLDX * XLDX));
    const double sq = std::sqrt(xxd * xxd + XLDX * XLDX);
    const double dddx = DELTADX * 0.5 * XLDX * XLDX / (sq * sq * sq);
    const double d = D0RC + DELTADX * fdx;

    const double dzeta = std::sqrt(g.zsww * g.zsww + d * d);
    const double ddzetadx = (g.zsww * g.dzsx + d * dddx) / dzeta;
    const double ddzetady = g.zsww * dzsy / dzeta;
    const double ddzetadz = g.zsww * g.dzsz / dzeta;

    double rhos, drhosdx, drhosdy, drhosdz;
    in_sheet_distance(g.xs, Y, rhos, drhosdx, drhosdy, drhosdz);
    BX = 0.0;
    BY = 0.0;
    BZ = 0.0;
    for (int i = 0; i < 2; ++i)
        add_disk_term(F[i], BETA[i], X, Y, Z, dzeta, ddzetadx, ddzetady, ddzetadz, rhos, drhosdx, drhosdy, drhosdz,
                      g.xs, BX, BY, BZ);
}

// Reads position and the sheet geometry; sets the field of the four-term tail sheet (mode 2),
// shifted by 4.5 along xs and thickened towards the flanks.
void TAILDISK(double X, double Y, double Z, double& BX, double& BY, double& BZ) {
    const SheetGeometry& g = T96_SHEET_GEOMETRY;
    constexpr double XSHIFT = 4.5;
    constexpr double F[4] = {-745796.7338, 1176470.141, -444610.529, -57508.01028};
    constexpr double BETA[4] = {7.925, 8.085, 8.47125, 27.895};

    const double xsh = g.xs - XSHIFT;
    double rhos, drhosdx, drhosdy, drhosdz;
    in_sheet_distance(xsh, Y, rhos, drhosdx, drhosdy, drhosdz);
    BX = 0.0;
    BY = 0.0;
    BZ = 0.0;
    for (int i = 0; i < 4; ++i)
        add_disk_term(F[i], BETA[i], X, Y, Z, g.dzetas, g.ddzetadx, g.ddzetady, g.ddzetadz, rhos, drhosdx, drhosdy,
                      drhosdz, xsh, BX, BY, BZ);
}

// Reads X, Z and the sheet's shift and warp; sets BX, BZ of the long 1987 tail sheet (mode 3),
// with two closing sheets at Z = +-40. It has no Y component.
void TAIL87(double X, double Z, double& BX, double& BZ) {
    const SheetGeometry& g = T96_SHEET_GEOMETRY;
    constexpr double DD = 3.0, RT = 40.0, XN = -10.0;
    constexpr double HPI = double(1.5707963f);
    constexpr double X1 = double(-1.261f), X2 = double(-0.663f), B0 = double(0.391734f), B1 = double(5.89715f),
                     B2 = double(24.6833f), XN21 = double(76.37f), XNR = double(-0.1071f),
                     ADLN = double(0.13238005f);

    const double zs = Z - g.zshift + g.warp;
    const double zp = Z - RT;
    const double zm = Z + RT;
    const double xnx = XN - X;
    const double xnx2 = xnx * xnx;
    const double xc1 = X - X1;
    const double xc2 = X - X2;
    const double xc22 = xc2 * xc2;
    const double xr2 = xc2 * XNR;
    const double xc12 = xc1 * xc1;
    const double d2 = DD * DD;

    struct Sheet {
        double s0, s1, s2, g1, g2, l1;
    };
    auto sheet = [&](double zk) {
        const double b2k = zk * zk + d2;
        const double bk = std::sqrt(b2k);
        const double xa1 = xc12 + b2k;
        const double xa2 = 1.0 / (xc22 + b2k);
        const double xna = xnx2 + b2k;
        const double f = b2k - xc22;
        const double l1 = std::log(XN21 / xna);
        const double l2 = l1 + ADLN;
        Sheet s;
        s.l1 = l1;
        s.s0 = (std::atan(xnx / bk) + HPI) / bk;
        s.s1 = (l1 * 0.5 + xc1 * s.s0) / xa1;
        s.s2 = (xc2 * xa2 * l2 - XNR - f * xa2 * s.s0) * xa2;
        s.g1 = (b2k * s.s0 - 0.5 * xc1 * l1) / xa1;
        s.g2 = ((0.5 * f * l2 + 2.0 * s.s0 * b2k * xc2) * xa2 + xr2) * xa2;
        return s;
    };
    const Sheet s0 = sheet(zs);
    const Sheet sp = sheet(zp);
    const Sheet sm = sheet(zm);
    const double aln = 0.25 * (sp.l1 + sm.l1 - 2.0 * s0.l1);

    BX = B0 * (zs * s0.s0 - 0.5 * (zp * sp.s0 + zm * sm.s0)) + B1 * (zs * s0.s1 - 0.5 * (zp * sp.s1 + zm * sm.s1)) +
         B2 * (zs * s0.s2 - 0.5 * (zp * sp.s2 + zm * sm.s2));
    BZ = B0 * aln + B1 * (s0.g1 - 0.5 * (sp.g1 + sm.g1)) + B2 * (s0.g2 - 0.5 * (sp.g2 + sm.g2));
}

}  // namespace

// Reads the sine of the tilt SPS and position; sets the sheet geometry and the unit-amplitude
// fields of the ring current, tail mode 2 and tail mode 3, each with its shielding field.
void TAILRC96(double SPS, double X, double Y, double Z, double& BXRC, double& BYRC, double& BZRC, double& BXT2,
              double& BYT2, double& BZT2, double& BXT3, double& BYT3, double& BZT3) {
    SheetGeometry& g = T96_SHEET_GEOMETRY;
    const double w2 = DR * DR;
    const double c11 = std::sqrt((1.0 + RH) * (1.0 + RH) + w2);
    const double c12 = std::sqrt((1.0 - RH) * (1.0 - RH) + w2);
    const double c1 = c11 - c12;
    const double spsc1 = SPS / c1;
    g.zshift = 0.5 * (c11 + c12) * SPS;

    const double r2 = X * X + Y * Y + Z * Z;
    const double r = std::sqrt(r2);
    const double q1 = std::sqrt((r + RH) * (r + RH) + w2);
    const double q2 = std::sqrt((r - RH) * (r - RH) + w2);
    const double c = q1 - q2;
    const double cs = (r + RH) / q1 - (r - RH) / q2;
    g.sps = spsc1 / r * c;
    g.cps = std::sqrt(1.0 - g.sps * g.sps);
    g.dpsrr = SPS / r2 * (cs * r - c) / std::sqrt((r * c1) * (r * c1) - (c * SPS) * (c * SPS));

    const double y2 = Y * Y;
    const double wfac = Y / (y2 * y2 + 1.0e4);
    const double w = wfac * (y2 * Y);
    const double ws = 4.0e4 * Y * (wfac * wfac);
    g.warp = G * SPS * w;

    g.xs = X * g.cps - Z * g.sps;
    g.zsww = Z * g.cps + X * g.sps;
    g.zs = g.zsww + g.warp;

    g.dxsx = g.cps - X * g.zsww * g.dpsrr;
    g.dxsy = -Y * g.zsww * g.dpsrr;
    g.dxsz = -g.sps - Z * g.zsww * g.dpsrr;
    g.dzsx = g.sps + X * g.xs * g.dpsrr;
    g.dzsy = g.xs * Y * g.dpsrr + G * SPS * ws;
    g.dzsz = g.cps + g.xs * Z * g.dpsrr;

    g.d = D0 + DELTADY * ((Y / 20.0) * (Y / 20.0));
    const double dddy = DELTADY * Y * 0.005;
    g.dzetas = std::sqrt(g.zs * g.zs + g.d * g.d);
    g.ddzetadx = g.zs * g.dzsx / g.dzetas;
    g.ddzetady = (g.zs * g.dzsy + g.d * dddy) / g.dzetas;
    g.ddzetadz = g.zs * g.dzsz / g.dzetas;

    double wx, wy, wz, hx, hy, hz;
    SHLCAR3X3(T96_RC_SHIELD_COEFFS, X, Y, Z, SPS, wx, wy, wz);
    RINGCURR96(X, Y, Z, hx, hy, hz);
    BXRC = wx + hx;
    BYRC = wy + hy;
    BZRC = wz + hz;

    SHLCAR3X3(T96_TAIL2_SHIELD_COEFFS, X, Y, Z, SPS, wx, wy, wz);
    TAILDISK(X, Y, Z, hx, hy, hz);
    BXT2 = wx + hx;
    BYT2 = wy + hy;
    BZT2 = wz + hz;

    SHLCAR3X3(T96_TAIL3_SHIELD_COEFFS, X, Y, Z, SPS, wx, wy, wz);
    TAIL87(X, Z, hx, hz);
    BXT3 = wx + hx;
    BYT3 = wy;
    BZT3 = wz + hz;
}

// Reads A (amplitudes 1..36; scales p 37..39, r 40..42, q 43..45, u 46..48), position and the
// sine of the tilt; sets the shielding field as two kinds of 3 x 3 Cartesian harmonics.
void SHLCAR3X3(const Vec<double, 48>& A, double X, double Y, double Z, double SPS, double& HX, double& HY,
               double& HZ) {
    cartesian_shield<3>(A, X, Y, Z, std::sqrt(1.0 - SPS * SPS), SPS, HX, HY, HZ);
}

}  // namespace zyr::t96
