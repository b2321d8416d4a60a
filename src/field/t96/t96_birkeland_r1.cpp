// Region-1 field-aligned currents of the T96_01 model: dipoles and loops at high latitudes,
// conical harmonics and dipoles in the plasma sheet, interpolated across a band around the
// oval, plus their Cartesian-harmonic shielding.
#include <cmath>

#include "common/fortran.h"
#include "field/t96/t96_internal.h"

namespace zyr::t96 {

namespace {

// Base positions of the 12 inner dipoles.
constexpr double DIP_XX[12] = {-11.0, -7.0, -7.0, -3.0, -3.0, 1.0, 1.0, 1.0, 5.0, 5.0, 9.0, 9.0};
constexpr double DIP_YY[12] = {2.0, 0.0, 4.0, 2.0, 6.0, 0.0, 4.0, 8.0, 2.0, 6.0, 0.0, 4.0};
// Hinging distance and transition scale of the tilt-hinged frame.
constexpr double RH = 9.0, DR = 4.0;
// Loop geometry: tilt of the crossed loops, centres, radii, and the dipole grid scales.
constexpr double TILTL = double(1.00891f), XCENTRE1 = double(2.28397f), XCENTRE2 = double(-5.60831f),
                 RADIUS1 = double(1.86106f), RADIUS2 = double(7.83281f), DIPX = double(1.12541f),
                 DIPY = double(0.945719f);
// Outer dipoles: 9 off-axis positions, then the heights of 5 on-axis dipoles.
constexpr double CON_XX[14] = {-10.0, -7.0, -4.0, -4.0, 0.0, 4.0, 4.0, 7.0, 10.0, 0.0, 0.0, 0.0, 0.0, 0.0};
constexpr double CON_YY[14] = {3.0, 6.0, 3.0, 9.0, 6.0, 3.0, 9.0, 6.0, 3.0, 0.0, 0.0, 0.0, 0.0, 0.0};
constexpr double CON_ZZ[14] = {20.0, 20.0, 4.0, 20.0, 4.0, 4.0, 20.0, 20.0, 20.0, 2.0, 3.0, 4.5, 7.0, 10.0};
constexpr double DX_SHIFT = -0.16, SCALE_IN = 0.08, SCALE_OUT = 0.4;

// The region of the last call persists: a point whose mapped colatitude is undefined keeps
// the previous call's representation.
int32_t birk1_loc = 0;

// Sine of the hinge angle at distance r for tilt sine s.
double hinge_sine(double s, double r) {
    const double w2 = DR * DR;
    const double sqm = std::sqrt((r + RH) * (r + RH) + w2) - std::sqrt((r - RH) * (r - RH) + w2);
    const double sqp = std::sqrt((RH + 1.0) * (RH + 1.0) + w2) - std::sqrt((RH - 1.0) * (RH - 1.0) + w2);
    return s / r * sqm / sqp;
}

// Sum of the N basis fields D(component, field), field i weighted by C(i).
template <int N>
void weighted_sum(const Vec<double, N>& C, const Mat<double, 3, N>& D, double& BX, double& BY, double& BZ) {
    BX = 0.0;
    BY = 0.0;
    BZ = 0.0;
    for (int i = 1; i <= N; ++i) {
        BX = BX + C(i) * D(1, i);
        BY = BY + C(i) * D(2, i);
        BZ = BZ + C(i) * D(3, i);
    }
}

// Weighted sum of the 26 high-latitude basis fields at (X, Y, Z).
void inner_sum(double PS, double X, double Y, double Z, double& BX, double& BY, double& BZ) {
    Vec<double, 4> v = {{X, Y, Z, PS}};
    Mat<double, 3, 26> d;
    DIPLOOP1(v, d);
    weighted_sum(T96_R1_INNER_COEFFS, d, BX, BY, BZ);
}

// Weighted sum of the 79 plasma-sheet basis fields at (X, Y, Z).
void outer_sum(double PS, double X, double Y, double Z, double& BX, double& BY, double& BZ) {
    Vec<double, 4> v = {{X, Y, Z, PS}};
    Mat<double, 3, 79> d;
    CONDIP1(v, d);
    weighted_sum(T96_R1_OUTER_COEFFS, d, BX, BY, BZ);
}

}  // namespace

// Reads tilt PS and position (and the region of the last call); sets the shielded Region-1
// field for unit amplitude.
void BIRK1TOT_02(double PS, double X, double Y, double Z, double& BX, double& BY, double& BZ) {
    constexpr double PI = 3.141592654, HALFPI = 1.5707963, DEG = 0.01745329;
    constexpr double DTET0 = double(0.034906f);  // half-width of the band around the oval
    const double tnoonn = (90.0 - 78.0) * DEG;
    const double tnoons = PI - tnoonn;
    const double dtetdn = (78.0 - 70.0) * DEG;

    const double sps = std::sin(PS);
    const double r2 = X * X + Y * Y + Z * Z;
    const double r = std::sqrt(r2);
    const double r3 = r * r2;

    // Tilt-hinged frame: the tilt bends in gradually beyond the hinging distance.
    const double sa = hinge_sine(sps, r);
    const double ca = std::sqrt(1.0 - sa * sa);
    const double xas = X * ca - Z * sa;
    const double zas = X * sa + Z * ca;

    double pas = 0.0;
    if (!(xas == 0.0 && Y == 0.0)) pas = std::atan2(Y, xas);
    const double tas = std::atan2(std::sqrt(xas * xas + Y * Y), zas);
    const double stas = std::sin(tas);
    // Colatitude of the field line's foot on a dipole-like field.
    const double f = stas / std::pow(ipow(stas, 6) * (1.0 - r3) + r3, 0.1666666667);
    double tet0 = std::asin(f);
    if (tas > HALFPI) tet0 = PI - tet0;

    const double sp2 = std::sin(pas * 0.5);
    const double dtet = dtetdn * (sp2 * sp2);
    const double tetr1n = tnoonn + dtet;
    const double tetr1s = tnoons - dtet;

    if (tet0 < tetr1n - DTET0 || tet0 > tetr1s + DTET0) birk1_loc = 1;
    if (tet0 > tetr1n + DTET0 && tet0 < tetr1s - DTET0) birk1_loc = 2;
    if (tet0 >= tetr1n - DTET0 && tet0 <= tetr1n + DTET0) birk1_loc = 3;
    if (tet0 >= tetr1s - DTET0 && tet0 <= tetr1s + DTET0) birk1_loc = 4;

    BX = 0.0;
    BY = 0.0;
    BZ = 0.0;
    if (birk1_loc == 1) {
        inner_sum(PS, X, Y, Z, BX, BY, BZ);
    } else if (birk1_loc == 2) {
        outer_sum(PS, X, Y, Z, BX, BY, BZ);
    } else if (birk1_loc == 3 || birk1_loc == 4) {
        // Inside a band: interpolate between the two representations, each evaluated at the
        // band edge on the same field-line shell, azimuth and distance. The edge cosine takes
        // the sign of the band's hemisphere, so the southern edges lie in the south.
        const bool north = birk1_loc == 3;
        const double centre = north ? tetr1n : tetr1s;
        const double edge_sign = north ? 1.0 : -1.0;
        const double t[2] = {centre - DTET0, centre + DTET0};
        double ex[2], ey[2], ez[2];
        for (int j = 0; j < 2; ++j) {
            const double stt = std::sqrt(r) / std::pow(r3 + 1.0 / ipow(std::sin(t[j]), 6) - 1.0,
                                                       double(0.1666666667f));
            const double ctt = edge_sign * std::sqrt(1.0 - stt * stt);
            const double xa = r * stt * std::cos(pas);
            const double ya = r * stt * std::sin(pas);
            const double za = r * ctt;
            ex[j] = xa * ca + za * sa;
            ey[j] = ya;
            ez[j] = -xa * sa + za * ca;
        }
        double b1x, b1y, b1z, b2x, b2y, b2z;
        if (north) {
            inner_sum(PS, ex[0], ey[0], ez[0], b1x, b1y, b1z);
            outer_sum(PS, ex[1], ey[1], ez[1], b2x, b2y, b2z);
        } else {
            outer_sum(PS, ex[0], ey[0], ez[0], b1x, b1y, b1z);
            inner_sum(PS, ex[1], ey[1], ez[1], b2x, b2y, b2z);
        }
        const double ss = std::sqrt((ex[1] - ex[0]) * (ex[1] - ex[0]) + (ey[1] - ey[0]) * (ey[1] - ey[0]) +
                                    (ez[1] - ez[0]) * (ez[1] - ez[0]));
        const double ds = std::sqrt((X - ex[0]) * (X - ex[0]) + (Y - ey[0]) * (Y - ey[0]) + (Z - ez[0]) * (Z - ez[0]));
        const double frac = ds / ss;
        BX = b1x * (1.0 - frac) + b2x * frac;
        BY = b1y * (1.0 - frac) + b2y * frac;
        BZ = b1z * (1.0 - frac) + b2z * frac;
    }

    double bsx, bsy, bsz;
    BIRK1SHLD(PS, X, Y, Z, bsx, bsy, bsz);
    BX = BX + bsx;
    BY = BY + bsy;
    BZ = BZ + bsz;
}

// Reads V = (X, Y, Z, tilt); sets D(., 1..12) the fields of the Z dipoles and D(., 13..24) the
// tilt-weighted X dipoles (each with its mirror image in Y), D(., 25) the crossed loops and
// D(., 26) the single loop.
void DIPLOOP1(const Vec<double, 4>& V, Mat<double, 3, 26>& D) {
    const double X = V(1), Y = V(2), Z = V(3), PS = V(4);
    const double sps = std::sin(PS);
    for (int i = 1; i <= 12; ++i) {
        const double xg = DIP_XX[i - 1] * DIPX;
        const double yg = DIP_YY[i - 1] * DIPY;
        const double r = std::sqrt(xg * xg + yg * yg);
        const double sa = hinge_sine(sps, r);
        const double ca = std::sqrt(1.0 - sa * sa);
        const double xd = xg * ca;
        const double yd = yg;
        const double zd = -xg * sa;
        double bx1x, by1x, bz1x, bx1y, by1y, bz1y, bx1z, by1z, bz1z;
        DIPXYZ(X - xd, Y - yd, Z - zd, bx1x, by1x, bz1x, bx1y, by1y, bz1y, bx1z, by1z, bz1z);
        double bx2x = 0.0, by2x = 0.0, bz2x = 0.0, bx2z = 0.0, by2z = 0.0, bz2z = 0.0;
        if (std::fabs(yd) > 1.0e-10) {
            double bx2y, by2y, bz2y;
            DIPXYZ(X - xd, Y + yd, Z - zd, bx2x, by2x, bz2x, bx2y, by2y, bz2y, bx2z, by2z, bz2z);
        }
        D(1, i) = bx1z + bx2z;
        D(2, i) = by1z + by2z;
        D(3, i) = bz1z + bz2z;
        D(1, i + 12) = (bx1x + bx2x) * sps;
        D(2, i + 12) = (by1x + by2x) * sps;
        D(3, i + 12) = (bz1x + bz2x) * sps;
    }

    double r = std::fabs(XCENTRE1 + RADIUS1);
    double sa = hinge_sine(sps, r);
    double ca = std::sqrt(1.0 - sa * sa);
    double xo = X * ca - Z * sa;
    double zo = X * sa + Z * ca;
    double bx, by, bz;
    CROSSLP(xo, Y, zo, bx, by, bz, XCENTRE1, RADIUS1, TILTL);
    D(1, 25) = bx * ca + bz * sa;
    D(2, 25) = by;
    D(3, 25) = -bx * sa + bz * ca;

    r = std::fabs(RADIUS2 - XCENTRE2);
    sa = hinge_sine(sps, r);
    ca = std::sqrt(1.0 - sa * sa);
    xo = X * ca - Z * sa - XCENTRE2;
    zo = X * sa + Z * ca;
    CIRCLE(xo, Y, zo, RADIUS2, bx, by, bz);
    D(1, 26) = bx * ca + bz * sa;
    D(2, 26) = by;
    D(3, 26) = -bx * sa + bz * ca;
}

// Reads V = (X, Y, Z, tilt); sets D(., 1..5) the conical harmonics, D(., 6..59) the off-axis
// dipoles (with their images) and D(., 60..79) the on-axis dipoles, all in GSM.
void CONDIP1(const Vec<double, 4>& V, Mat<double, 3, 79>& D) {
    const double X = V(1), Y = V(2), Z = V(3), PS = V(4);
    const double sps = std::sin(PS);
    const double cps = std::cos(PS);

    // Conical harmonics about the shifted solar-magnetic axis.
    {
        const double xsm = X * cps - Z * sps - DX_SHIFT;
        const double zsm = Z * cps + X * sps;
        const double ro2 = xsm * xsm + Y * Y;
        const double ro = std::sqrt(ro2);
        double cf[5], sf[5];
        cf[0] = xsm / ro;
        sf[0] = Y / ro;
        for (int m = 1; m < 5; ++m) {
            cf[m] = cf[m - 1] * cf[0] - sf[m - 1] * sf[0];
            sf[m] = sf[m - 1] * cf[0] + cf[m - 1] * sf[0];
        }
        const double r2 = ro2 + zsm * zsm;
        const double r = std::sqrt(r2);
        const double c = zsm / r;
        const double s = ro / r;
        const double ch = std::sqrt(0.5 * (1.0 + c));
        const double sh = std::sqrt(0.5 * (1.0 - c));
        const double tnh = sh / ch;
        const double cnh = 1.0 / tnh;
        for (int m = 1; m <= 5; ++m) {
            const double bt = m * cf[m - 1] / (r * s) * (ipow(tnh, m) + ipow(cnh, m));
            const double bf = -0.5 * m * sf[m - 1] / r * (ipow(tnh, m - 1) / (ch * ch) - ipow(cnh, m - 1) / (sh * sh));
            const double bxsm = bt * c * cf[0] - bf * sf[0];
            const double by = bt * c * sf[0] + bf * cf[0];
            const double bzsm = -bt * s;
            D(1, m) = bxsm * cps + bzsm * sps;
            D(2, m) = by;
            D(3, m) = -bxsm * sps + bzsm * cps;
        }
    }

    const double xsm = X * cps - Z * sps;
    const double zsm = Z * cps + X * sps;
    auto put = [&](int col, double vx, double vy, double vz) {
        D(1, col) = vx * cps + vz * sps;
        D(2, col) = vy;
        D(3, col) = vz * cps - vx * sps;
    };

    for (int i = 1; i <= 9; ++i) {
        const double scale = (i == 3 || i == 5 || i == 6) ? SCALE_IN : SCALE_OUT;
        const double xd = CON_XX[i - 1] * scale;
        const double yd = CON_YY[i - 1] * scale;
        const double zd = CON_ZZ[i - 1];
        double b1[9], b2[9], b3[9], b4[9];
        DIPXYZ(xsm - xd, Y - yd, zsm - zd, b1[0], b1[1], b1[2], b1[3], b1[4], b1[5], b1[6], b1[7], b1[8]);
        DIPXYZ(xsm - xd, Y + yd, zsm - zd, b2[0], b2[1], b2[2], b2[3], b2[4], b2[5], b2[6], b2[7], b2[8]);
        DIPXYZ(xsm - xd, Y - yd, zsm + zd, b3[0], b3[1], b3[2], b3[3], b3[4], b3[5], b3[6], b3[7], b3[8]);
        DIPXYZ(xsm - xd, Y + yd, zsm + zd, b4[0], b4[1], b4[2], b4[3], b4[4], b4[5], b4[6], b4[7], b4[8]);
        const int ix = i * 3 + 3;
        const int iy = ix + 1;
        const int iz = iy + 1;
        // X dipoles at offsets 0..2, Y dipoles 3..5, Z dipoles 6..8.
        put(ix, b1[0] + b2[0] - b3[0] - b4[0], b1[1] + b2[1] - b3[1] - b4[1], b1[2] + b2[2] - b3[2] - b4[2]);
        put(iy, b1[3] - b2[3] - b3[3] + b4[3], b1[4] - b2[4] - b3[4] + b4[4], b1[5] - b2[5] - b3[5] + b4[5]);
        put(iz, b1[6] + b2[6] + b3[6] + b4[6], b1[7] + b2[7] + b3[7] + b4[7], b1[8] + b2[8] + b3[8] + b4[8]);
        put(ix + 27, sps * (b1[0] + b2[0] + b3[0] + b4[0]), sps * (b1[1] + b2[1] + b3[1] + b4[1]),
            sps * (b1[2] + b2[2] + b3[2] + b4[2]));
        put(iy + 27, sps * (b1[3] - b2[3] + b3[3] - b4[3]), sps * (b1[4] - b2[4] + b3[4] - b4[4]),
            sps * (b1[5] - b2[5] + b3[5] - b4[5]));
        put(iz + 27, sps * (b1[6] + b2[6] - b3[6] - b4[6]), sps * (b1[7] + b2[7] - b3[7] - b4[7]),
            sps * (b1[8] + b2[8] - b3[8] - b4[8]));
    }

    for (int i = 1; i <= 5; ++i) {
        const double zd = CON_ZZ[i + 8];
        double b1[9], b2[9];
        DIPXYZ(xsm, Y, zsm - zd, b1[0], b1[1], b1[2], b1[3], b1[4], b1[5], b1[6], b1[7], b1[8]);
        DIPXYZ(xsm, Y, zsm + zd, b2[0], b2[1], b2[2], b2[3], b2[4], b2[5], b2[6], b2[7], b2[8]);
        const int ix = 58 + i * 2;
        const int iz = ix + 1;
        put(ix, b1[0] - b2[0], b1[1] - b2[1], b1[2] - b2[2]);
        put(iz, b1[6] + b2[6], b1[7] + b2[7], b1[8] + b2[8]);
        put(ix + 10, sps * (b1[0] + b2[0]), sps * (b1[1] + b2[1]), sps * (b1[2] + b2[2]));
        put(iz + 10, sps * (b1[6] - b2[6]), sps * (b1[7] - b2[7]), sps * (b1[8] - b2[8]));
    }
}

// Reads tilt PS and position; sets the shielding field of the Region-1 currents as two kinds
// of 4 x 4 Cartesian harmonics.
void BIRK1SHLD(double PS, double X, double Y, double Z, double& BX, double& BY, double& BZ) {
    const Vec<double, 80>& A = T96_R1_SHIELD_COEFFS;
    const double cps = std::cos(PS);
    const double sps = std::sin(PS);
    const double s3ps = 4.0 * cps * cps - 1.0;
    double rp[4], rr[4], rq[4], rs[4];
    for (int i = 0; i < 4; ++i) {
        rp[i] = 1.0 / A(65 + i);
        rr[i] = 1.0 / A(69 + i);
        rq[i] = 1.0 / A(73 + i);
        rs[i] = 1.0 / A(77 + i);
    }
    // The harmonics' trigonometric and exponential factors are formed once per call.
    double cypi[4], sypi[4], cyqi[4], syqi[4], szrk[4], czrk[4], czsk[4], szsk[4];
    double sqpr[4][4], epr[4][4], sqqs[4][4], eqs[4][4];
    for (int i = 0; i < 4; ++i) {
        cypi[i] = std::cos(Y * rp[i]);
        cyqi[i] = std::cos(Y * rq[i]);
        sypi[i] = std::sin(Y * rp[i]);
        syqi[i] = std::sin(Y * rq[i]);
        szrk[i] = std::sin(Z * rr[i]);
        czsk[i] = std::cos(Z * rs[i]);
        czrk[i] = std::cos(Z * rr[i]);
        szsk[i] = std::sin(Z * rs[i]);
    }
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k) {
            sqpr[i][k] = std::sqrt(rp[i] * rp[i] + rr[k] * rr[k]);
            sqqs[i][k] = std::sqrt(rq[i] * rq[i] + rs[k] * rs[k]);
            epr[i][k] = std::exp(X * sqpr[i][k]);
            eqs[i][k] = std::exp(X * sqqs[i][k]);
        }
    BX = 0.0;
    BY = 0.0;
    BZ = 0.0;
    int l = 0;
    for (int m = 1; m <= 2; ++m) {
        for (int i = 0; i < 4; ++i) {
            for (int k = 0; k < 4; ++k) {
                for (int n = 1; n <= 2; ++n) {
                    double hx, hy, hz;
                    if (m == 1) {
                        hx = -sqpr[i][k] * epr[i][k] * cypi[i] * szrk[k];
                        hy = rp[i] * epr[i][k] * sypi[i] * szrk[k];
                        hz = -rr[k] * epr[i][k] * cypi[i] * czrk[k];
                        if (n == 2) {
                            hx = hx * cps;
                            hy = hy * cps;
                            hz = hz * cps;
                        }
                    } else {
                        hx = -sps * sqqs[i][k] * eqs[i][k] * cyqi[i] * czsk[k];
                        hy = sps * rq[i] * eqs[i][k] * syqi[i] * czsk[k];
                        hz = sps * rs[k] * eqs[i][k] * cyqi[i] * szsk[k];
                        if (n == 2) {
                            hx = hx * s3ps;
                            hy = hy * s3ps;
                            hz = hz * s3ps;
                        }
                    }
                    l = l + 1;
                    BX = BX + A(l) * hx;
                    BY = BY + A(l) * hy;
                    BZ = BZ + A(l) * hz;
                }
            }
        }
    }
}

}  // namespace zyr::t96
