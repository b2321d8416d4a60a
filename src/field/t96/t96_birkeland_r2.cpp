// Region-2 field-aligned currents of the T96_01 model: outer (loops), sheet and inner (conical
// harmonics, loops, distributed dipoles) representations in solar-magnetic coordinates,
// blended by a dipole-like coordinate, plus their Cartesian-harmonic shielding.
#include <cmath>

#include "common/fortran.h"
#include "field/t96/t96_cartesian_shield.h"
#include "field/t96/t96_internal.h"

namespace zyr::t96 {

namespace {

// Inner representation: weights of the conical harmonics, the two dipole lines and the four
// loops; loop geometry and dipole-line positions.
constexpr double IN_W[8] = {double(154.185f), double(-2.12446f), double(0.0601735f), double(-0.00153954f),
                            double(3.55077e-5f), double(29.9996f), double(262.886f), double(99.9132f)};
constexpr double IN_G[8] = {double(-8.1902f), double(6.5239f), double(5.504f),  double(7.7815f),
                            double(0.8573f),  double(3.0986f), double(0.0774f), double(-0.038f)};
// Outer representation: weights of the three crossed-loop pairs, the single loop and the four
// loops; their geometry.
constexpr double OUT_W[5] = {double(-34.105f), double(-2.00019f), double(628.639f), double(73.4847f),
                             double(12.5162f)};
constexpr double OUT_G[17] = {double(0.55f),   double(0.694f),  double(0.0031f), double(1.55f),   double(2.8f),
                              double(0.1375f), double(-0.7f),   double(0.2f),    double(0.9625f), double(-2.994f),
                              double(2.925f),  double(-1.775f), double(4.3f),    double(-0.275f), double(2.7f),
                              double(0.4312f), double(1.55f)};
// Stretch of the dipole-like coordinate and the oval it is measured from.
constexpr double XK_A1 = double(0.305662f), XK_A2 = double(-0.383593f), XK_A3 = double(0.2677733f),
                 XK_A4 = double(-0.097656f), XK_A5 = double(-0.636034f), XK_B1 = double(-0.359862f),
                 XK_B2 = double(0.424706f), XK_C1 = double(-0.126366f), XK_C2 = double(0.292578f),
                 XK_R0 = double(1.21563f), XK_DR = double(7.50937f), XK_TNOON = double(0.3665191f),
                 XK_DTETA = double(0.09599309f);
// Band centre and half-width of the dipole-like coordinate; the overall factor.
constexpr double XKS0 = 0.03, DXKSI = 0.015;
constexpr double FACTOR = -double(0.02f);

// The tilt's cosine and sine persist while the tilt is unchanged, as do the last
// solar-magnetic components (returned again for a point whose coordinate is undefined).
double r2_psi = 10.0;
double r2_cps = 0.0, r2_sps = 0.0;
double r2_bxsm = 0.0, r2_bysm = 0.0, r2_bzsm = 0.0;

// 2 * DXKSI^3 of the first call's half-width, kept for the run.
int32_t tksi_m = 0;
double tksi_tdz3 = 0.0;

// Field of LOOPS4's loop at (XS, YS, ZS) in the frame turned by the loop's angle (cosine CT,
// sine ST) about Y; sets BXS, BY, BZS back in the unturned frame.
void turned_circle(double XS, double YS, double ZS, double CT, double ST, double R, double& BXS, double& BY,
                   double& BZS) {
    double bx, bz;
    CIRCLE(XS * CT - ZS * ST, YS, ZS * CT + XS * ST, R, bx, BY, bz);
    BXS = bx * CT + bz * ST;
    BZS = bz * CT - bx * ST;
}

}  // namespace

// Reads tilt PS and position; sets the shielded Region-2 field for unit amplitude.
void BIRK2TOT_02(double PS, double X, double Y, double Z, double& BX, double& BY, double& BZ) {
    double wx, wy, wz, hx, hy, hz;
    BIRK2SHL(X, Y, Z, PS, wx, wy, wz);
    R2_BIRK(X, Y, Z, PS, hx, hy, hz);
    BX = wx + hx;
    BY = wy + hy;
    BZ = wz + hz;
}

// Reads position and tilt PS; sets the Region-2 shielding field as two kinds of 2 x 2
// Cartesian harmonics.
void BIRK2SHL(double X, double Y, double Z, double PS, double& HX, double& HY, double& HZ) {
    cartesian_shield<2>(T96_R2_SHIELD_COEFFS, X, Y, Z, std::cos(PS), std::sin(PS), HX, HY, HZ);
}

// Reads position, tilt PS and the tilt cache; sets the unshielded Region-2 field in GSM.
void R2_BIRK(double X, double Y, double Z, double PS, double& BX, double& BY, double& BZ) {
    if (std::fabs(r2_psi - PS) > 1.0e-10) {
        r2_psi = PS;
        r2_cps = std::cos(PS);
        r2_sps = std::sin(PS);
    }
    const double cps = r2_cps, sps = r2_sps;
    const double xsm = X * cps - Z * sps;
    const double zsm = Z * cps + X * sps;
    const double xks = XKSI(xsm, Y, zsm);
    double bx, by, bz, bx2, by2, bz2;
    if (xks < -(XKS0 + DXKSI)) {
        R2OUTER(xsm, Y, zsm, bx, by, bz);
        r2_bxsm = bx * FACTOR;
        r2_bysm = by * FACTOR;
        r2_bzsm = bz * FACTOR;
    } else if (xks >= -(XKS0 + DXKSI) && xks < -XKS0 + DXKSI) {
        R2OUTER(xsm, Y, zsm, bx, by, bz);
        R2SHEET(xsm, Y, zsm, bx2, by2, bz2);
        const double f2 = FACTOR * TKSI(xks, -XKS0, DXKSI);
        const double f1 = FACTOR - f2;
        r2_bxsm = bx * f1 + bx2 * f2;
        r2_bysm = by * f1 + by2 * f2;
        r2_bzsm = bz * f1 + bz2 * f2;
    } else if (xks >= -XKS0 + DXKSI && xks < XKS0 - DXKSI) {
        R2SHEET(xsm, Y, zsm, bx, by, bz);
        r2_bxsm = bx * FACTOR;
        r2_bysm = by * FACTOR;
        r2_bzsm = bz * FACTOR;
    } else if (xks >= XKS0 - DXKSI && xks < XKS0 + DXKSI) {
        R2INNER(xsm, Y, zsm, bx, by, bz);
        R2SHEET(xsm, Y, zsm, bx2, by2, bz2);
        const double f1 = FACTOR * TKSI(xks, XKS0, DXKSI);
        const double f2 = FACTOR - f1;
        r2_bxsm = bx * f1 + bx2 * f2;
        r2_bysm = by * f1 + by2 * f2;
        r2_bzsm = bz * f1 + bz2 * f2;
    } else if (xks >= XKS0 + DXKSI) {
        R2INNER(xsm, Y, zsm, bx, by, bz);
        r2_bxsm = bx * FACTOR;
        r2_bysm = by * FACTOR;
        r2_bzsm = bz * FACTOR;
    }
    BX = r2_bxsm * cps + r2_bzsm * sps;
    BY = r2_bysm;
    BZ = r2_bzsm * cps - r2_bxsm * sps;
}

// Reads a solar-magnetic position; sets the field of the inner representation.
void R2INNER(double X, double Y, double Z, double& BX, double& BY, double& BZ) {
    Vec<double, 5> cbx, cby, cbz;
    BCONIC(X, Y, Z, cbx, cby, cbz, 5);
    double dbx8, dby8, dbz8;
    LOOPS4(X, Y, Z, dbx8, dby8, dbz8, IN_G[0], IN_G[1], IN_G[2], IN_G[3], IN_G[4], IN_G[5]);
    double dbx6, dby6, dbz6, dbx7, dby7, dbz7;
    DIPDISTR(X - IN_G[6], Y, Z, dbx6, dby6, dbz6, 0);
    DIPDISTR(X - IN_G[7], Y, Z, dbx7, dby7, dbz7, 1);
    BX = IN_W[0] * cbx(1) + IN_W[1] * cbx(2) + IN_W[2] * cbx(3) + IN_W[3] * cbx(4) + IN_W[4] * cbx(5) +
         IN_W[5] * dbx6 + IN_W[6] * dbx7 + IN_W[7] * dbx8;
    BY = IN_W[0] * cby(1) + IN_W[1] * cby(2) + IN_W[2] * cby(3) + IN_W[3] * cby(4) + IN_W[4] * cby(5) +
         IN_W[5] * dby6 + IN_W[6] * dby7 + IN_W[7] * dby8;
    BZ = IN_W[0] * cbz(1) + IN_W[1] * cbz(2) + IN_W[2] * cbz(3) + IN_W[3] * cbz(4) + IN_W[4] * cbz(5) +
         IN_W[5] * dbz6 + IN_W[6] * dbz7 + IN_W[7] * dbz8;
}

// Reads position and the order count N; sets CBX, CBY, CBZ (1..N), the conical harmonics
// about the Z axis.
void BCONIC(double X, double Y, double Z, Vec<double, 5>& CBX, Vec<double, 5>& CBY, Vec<double, 5>& CBZ,
            int32_t N) {
    const double ro2 = X * X + Y * Y;
    const double ro = std::sqrt(ro2);
    const double cf = X / ro;
    const double sf = Y / ro;
    double cfm1 = 1.0;
    double sfm1 = 0.0;
    const double r2 = ro2 + Z * Z;
    const double r = std::sqrt(r2);
    const double c = Z / r;
    const double s = ro / r;
    const double ch = std::sqrt(0.5 * (1.0 + c));
    const double sh = std::sqrt(0.5 * (1.0 - c));
    double tnhm1 = 1.0;
    double cnhm1 = 1.0;
    const double tnh = sh / ch;
    const double cnh = 1.0 / tnh;
    for (int m = 1; m <= N; ++m) {
        const double cfm = cfm1 * cf - sfm1 * sf;
        const double sfm = cfm1 * sf + sfm1 * cf;
        cfm1 = cfm;
        sfm1 = sfm;
        const double tnhm = tnhm1 * tnh;
        const double cnhm = cnhm1 * cnh;
        const double bt = m * cfm / (r * s) * (tnhm + cnhm);
        const double bf = -0.5 * m * sfm / r * (tnhm1 / (ch * ch) - cnhm1 / (sh * sh));
        tnhm1 = tnhm;
        cnhm1 = cnhm;
        CBX(m) = bt * c * cf - bf * sf;
        CBY(m) = bt * c * sf + bf * cf;
        CBZ(m) = -bt * s;
    }
}

// Reads position and MODE; sets the field of a line of dipoles along Z (MODE 0: moment rising
// as a step; otherwise linearly).
void DIPDISTR(double X, double Y, double Z, double& BX, double& BY, double& BZ, int32_t MODE) {
    const double x2 = X * X;
    const double rho2 = x2 + Y * Y;
    const double r2 = rho2 + Z * Z;
    const double r3 = r2 * std::sqrt(r2);
    if (MODE == 0) {
        BX = Z / (rho2 * rho2) * (r2 * (Y * Y - x2) - rho2 * x2) / r3;
        BY = -X * Y * Z / (rho2 * rho2) * (2.0 * r2 + rho2) / r3;
        BZ = X / r3;
    } else {
        BX = Z / (rho2 * rho2) * (Y * Y - x2);
        BY = -2.0 * X * Y * Z / (rho2 * rho2);
        BZ = X / rho2;
    }
}

// Reads a solar-magnetic position; sets the field of the outer representation.
void R2OUTER(double X, double Y, double Z, double& BX, double& BY, double& BZ) {
    double dbx1, dby1, dbz1, dbx2, dby2, dbz2, dbx3, dby3, dbz3, dbx4, dby4, dbz4, dbx5, dby5, dbz5;
    CROSSLP(X, Y, Z, dbx1, dby1, dbz1, OUT_G[0], OUT_G[1], OUT_G[2]);
    CROSSLP(X, Y, Z, dbx2, dby2, dbz2, OUT_G[3], OUT_G[4], OUT_G[5]);
    CROSSLP(X, Y, Z, dbx3, dby3, dbz3, OUT_G[6], OUT_G[7], OUT_G[8]);
    CIRCLE(X - OUT_G[9], Y, Z, OUT_G[10], dbx4, dby4, dbz4);
    LOOPS4(X, Y, Z, dbx5, dby5, dbz5, OUT_G[11], OUT_G[12], OUT_G[13], OUT_G[14], OUT_G[15], OUT_G[16]);
    BX = OUT_W[0] * dbx1 + OUT_W[1] * dbx2 + OUT_W[2] * dbx3 + OUT_W[3] * dbx4 + OUT_W[4] * dbx5;
    BY = OUT_W[0] * dby1 + OUT_W[1] * dby2 + OUT_W[2] * dby3 + OUT_W[3] * dby4 + OUT_W[4] * dby5;
    BZ = OUT_W[0] * dbz1 + OUT_W[1] * dbz2 + OUT_W[2] * dbz3 + OUT_W[3] * dbz4 + OUT_W[4] * dbz5;
}

// Reads position, loop centre (XC, YC, ZC), radius R and the loop's turn angles THETA0 (about
// its Y axis) and PHI (about Z); sets the field of the loop and its three mirror images.
void LOOPS4(double X, double Y, double Z, double& BX, double& BY, double& BZ, double XC, double YC, double ZC,
            double R, double THETA0, double PHI) {
    const double ct = std::cos(THETA0);
    const double st = std::sin(THETA0);
    const double cp = std::cos(PHI);
    const double sp = std::sin(PHI);
    double bxs, by;

    // Quadrant 1: centre (XC, YC, ZC).
    double bz1;
    turned_circle((X - XC) * cp + (Y - YC) * sp, (Y - YC) * cp - (X - XC) * sp, Z - ZC, ct, st, R, bxs, by, bz1);
    const double bx1 = bxs * cp - by * sp;
    const double by1 = bxs * sp + by * cp;

    // Quadrant 2: centre (XC, -YC, ZC).
    double bz2;
    turned_circle((X - XC) * cp - (Y + YC) * sp, (Y + YC) * cp + (X - XC) * sp, Z - ZC, ct, st, R, bxs, by, bz2);
    const double bx2 = bxs * cp + by * sp;
    const double by2 = -bxs * sp + by * cp;

    // Quadrant 3: centre (XC, -YC, -ZC).
    double bz3;
    turned_circle(-(X - XC) * cp + (Y + YC) * sp, -(Y + YC) * cp - (X - XC) * sp, Z + ZC, ct, st, R, bxs, by, bz3);
    const double bx3 = -bxs * cp - by * sp;
    const double by3 = bxs * sp - by * cp;

    // Quadrant 4: centre (XC, YC, -ZC).
    double bz4;
    turned_circle(-(X - XC) * cp - (Y - YC) * sp, -(Y - YC) * cp + (X - XC) * sp, Z + ZC, ct, st, R, bxs, by, bz4);
    const double bx4 = -bxs * cp + by * sp;
    const double by4 = -bxs * sp - by * cp;

    BX = bx1 + bx2 + bx3 + bx4;
    BY = by1 + by2 + by3 + by4;
    BZ = bz1 + bz2 + bz3 + bz4;
}

// Reads a solar-magnetic position; sets the field of the sheet representation: Fourier terms in
// azimuth times latitude factors, with amplitudes fitted as functions of the sheet coordinate.
void R2SHEET(double X, double Y, double Z, double& BX, double& BY, double& BZ) {
    const Vec<double, 264>& T = T96_R2_SHEET_COEFFS;
    // a(n) = T(n), b(n) = T(80 + n), c(n) = T(160 + n); PX = T(241..248), PY = T(249..256),
    // PZ = T(257..264).
    const double xks = XKSI(X, Y, Z);
    auto tvals = [&](int pbase, double& t1, double& t2, double& t3) {
        const double p6 = T(pbase + 6), p7 = T(pbase + 7), p8 = T(pbase + 8);
        t1 = xks / std::sqrt(xks * xks + p6 * p6);
        const double s7 = std::sqrt(xks * xks + p7 * p7);
        t2 = ipow(p7, 3) / ipow(s7, 3);
        const double s8 = std::sqrt(xks * xks + p8 * p8);
        t3 = xks / ipow(s8, 5) * 3.493856 * ipow(p8, 4);
    };
    double t1x, t2x, t3x, t1y, t2y, t3y, t1z, t2z, t3z;
    tvals(240, t1x, t2x, t3x);
    tvals(248, t1y, t2y, t3y);
    tvals(256, t1z, t2z, t3z);

    const double rho2 = X * X + Y * Y;
    const double r = std::sqrt(rho2 + Z * Z);
    const double rho = std::sqrt(rho2);
    const double c1p = X / rho;
    const double s1p = Y / rho;
    const double s2p = 2.0 * s1p * c1p;
    const double c2p = c1p * c1p - s1p * s1p;
    const double s3p = s2p * c1p + c2p * s1p;
    const double c3p = c2p * c1p - s2p * s1p;
    const double s4p = s3p * c1p + c3p * s1p;
    const double ct = Z / r;

    const double fx[4] = {1.0, c1p, c2p, c3p};
    const double fy[4] = {s1p, s2p, s3p, s4p};
    BX = 0.0;
    BY = 0.0;
    BZ = 0.0;
    for (int j = 1; j <= 5; ++j) {
        const double sx = FEXP(ct, T(240 + j));
        const double sy = FEXP(ct, T(248 + j));
        const double sz = FEXP1(ct, T(256 + j));
        double ax = 0.0, ay = 0.0, az = 0.0;
        for (int f = 0; f < 4; ++f) {
            const int n = 16 * (j - 1) + 4 * f + 1;
            ax = ax + fx[f] * (T(n) + T(n + 1) * t1x + T(n + 2) * t2x + T(n + 3) * t3x);
            ay = ay + fy[f] * (T(80 + n) + T(80 + n + 1) * t1y + T(80 + n + 2) * t2y + T(80 + n + 3) * t3y);
            az = az + fx[f] * (T(160 + n) + T(160 + n + 1) * t1z + T(160 + n + 2) * t2z + T(160 + n + 3) * t3z);
        }
        BX = BX + sx * ax;
        BY = BY + sy * ay;
        BZ = BZ + sz * az;
    }
}

// Reads position; returns the dipole-like coordinate of the Region-2 sheet (-1 near the axis
// of the stretched coordinates).
double XKSI(double X, double Y, double Z) {
    const double r2 = X * X + Y * Y + Z * Z;
    const double r = std::sqrt(r2);
    const double xr = X / r;
    const double yr = Y / r;
    const double zr = Z / r;
    double pr = 0.0;
    if (!(r < XK_R0)) pr = std::sqrt((r - XK_R0) * (r - XK_R0) + XK_DR * XK_DR) - XK_DR;
    const double f = X + pr * (XK_A1 + XK_A2 * xr + XK_A3 * (xr * xr) + XK_A4 * (yr * yr) + XK_A5 * (zr * zr));
    const double g = Y + pr * (XK_B1 * yr + XK_B2 * xr * yr);
    const double h = Z + pr * (XK_C1 * zr + XK_C2 * xr * zr);
    const double fgh = f * f + g * g + h * h;
    const double fg = f * f + g * g;
    if (fg < 1.0e-5) return -1.0;
    const double fgh32 = ipow(std::sqrt(fgh), 3);
    const double alpha = fg / fgh32;
    const double theta = XK_TNOON + 0.5 * XK_DTETA * (1.0 - f / std::sqrt(fg));
    const double sth = std::sin(theta);
    return alpha - sth * sth;
}

// Latitude factor of the X and Y sheet components.
double FEXP(double S, double A) {
    constexpr double E = 2.718281828459;
    if (A < 0.0) return std::sqrt(-2.0 * A * E) * S * std::exp(A * (S * S));
    return S * std::exp(A * (S * S - 1.0));
}

// Latitude factor of the Z sheet component.
double FEXP1(double S, double A) {
    if (A <= 0.0) return std::exp(A * (S * S));
    return std::exp(A * (S * S - 1.0));
}

// Reads the coordinate XKSI, the step centre XKS0 and half-width DXKSI (and the kept 2 DXKSI^3);
// returns a cubic step from 0 below the band to 1 above it.
double TKSI(double XKSI, double XKS0, double DXKSI) {
    if (tksi_m == 0) {
        tksi_tdz3 = 2.0 * DXKSI * DXKSI * DXKSI;
        tksi_m = 1;
    }
    const double dd = XKSI - XKS0;
    if (dd < -DXKSI) return 0.0;
    if (dd >= DXKSI) return 1.0;
    if (dd < 0.0) {
        const double br3 = ipow(dd + DXKSI, 3);
        return 1.5 * br3 / (tksi_tdz3 + br3);
    }
    const double br3 = ipow(dd - DXKSI, 3);
    return 1.0 + 1.5 * br3 / (tksi_tdz3 - br3);
}

}  // namespace zyr::t96
