// T89c external field model: the entry that keeps the Kp column, and the field with its
// parameter derivatives.
#include "field/t89c/t89c.h"

#include <cmath>

#include "field/external_models.h"

namespace zyr {

namespace {

// Constants derived from the loaded column; they persist because they are derived only on
// the first call after a load and reused until the next one.
struct T89Derived {
    double dx, dyc, ryc2, mryc2;
    double adr, d0, dd, rc, g, at, p, del, q, sx, gam, dt, twodel;
    double w1, w2, w3, w4, w5, w6;
    double k610, k711, k812, k913;
    // tail-sheet thickening, kept from call to call (recomputed whenever |gam| >= 1e-6)
    double adsl, xghs, hstep, hs, gamh;
    double sxa, sya, sza;  // offsets of the field; always zero
};
T89Derived t89;

// Fixed scales of the model.
constexpr double kH25 = 0.5 * 25.0;      // ring-current thickening, squared X scale 25
constexpr double kHx170 = -0.5 * 170.0;  // tail X confinement, squared scale 170
constexpr double kHx40 = -0.5 * 40.0;    // X thickening of the tail sheet, squared scale 40
constexpr double kHc50 = -0.5 * 50.0;    // closure X confinement, squared scale 50
constexpr double kRt = 30.0;             // Z of the closure-current sheets
constexpr double kXcTail = 0.0;          // centre of the X thickening of the tail sheet
constexpr double kXcClosure = 4.0;       // X centre of the closure-current confinement

}  // namespace

// Reads L, A, V and the constants kept from the last load; sets F, D (and, when L = 1,
// the kept constants).
void T89(int32_t L, const Vec<float, 30>& A, const Vec<float, 4>& V, Vec<double, 3>& F,
         Mat<double, 3, 30>& D) {
    T89Derived& c = t89;
    auto a = [&A](int i) { return double(A(i)); };
    if (L == 1) {
        for (double& e : D.a) e = 0.0;
        c.dx = a(18);
        c.dyc = a(30);
        c.ryc2 = 1.0 / (c.dyc * c.dyc);
        c.mryc2 = -2.0 * c.ryc2;
        c.adr = a(19);
        c.d0 = a(20);
        c.dd = a(21);
        c.rc = a(22);
        c.g = a(23);
        c.at = a(24);
        c.p = a(25);
        c.del = a(26);
        c.q = a(27);
        c.sx = a(28);
        c.gam = a(29);
        c.dt = c.d0;
        c.twodel = 2.0 * c.del;
        c.w1 = -0.5 / c.dx;
        c.w2 = c.w1 * 2.0;
        c.w4 = -1.0 / 3.0;
        c.w3 = c.w4 / c.dx;
        c.w5 = -0.5;
        c.w6 = -3.0;
        c.k610 = a(6) * c.w1 + a(10) * c.w5;
        c.k711 = a(7) * c.w2 - a(11);
        c.k812 = a(8) * c.w2 + a(12) * c.w6;
        c.k913 = a(9) * c.w3 + a(13) * c.w4;
        c.adsl = c.xghs = c.hstep = c.hs = c.gamh = 0.0;
        c.sxa = c.sya = c.sza = 0.0;
    }

    const double x = V(1), y = V(2), z = V(3), tilt = V(4);
    const double tlt2 = tilt * tilt;
    const double sps = std::sin(tilt);
    const double cps = std::sqrt(1.0 - sps * sps);
    const double tps = sps / cps;
    const double htp = tps * 0.5;
    const double x2 = x * x, y2 = y * y, z2 = z * z;
    const double xsm = x * cps - z * sps;
    const double zsm = x * sps + z * cps;

    // Sheet surface, hinged at rc and warped across the tail.
    const double xrc = xsm + c.rc;
    const double sxrc = std::sqrt(xrc * xrc + 16.0);
    const double y4 = y2 * y2;
    const double y410 = y4 + 1e4;
    const double sy4 = sps / y410;
    const double zs1 = htp * (xrc - sxrc);
    const double dzsx = -zs1 / sxrc;
    const double zs = zs1 - (c.g * sy4) * y4;
    const double dzsy = c.g * ((((-sy4 / y410) * 4e4) * y2) * y);

    // Ring current.
    const double dsq = std::sqrt(xsm * xsm + 25.0);
    const double fa0 = 0.5 * (1.0 + xsm / dsq);
    const double ddr = c.d0 + c.dd * fa0;
    const double dfa0 = kH25 / (dsq * (dsq * dsq));
    const double zr = zsm - zs;
    const double tr = std::sqrt(zr * zr + ddr * ddr);
    const double ro2 = xsm * xsm + y2;
    const double adrt = c.adr + tr;
    const double adrt2 = adrt * adrt;
    const double fk = 1.0 / (adrt2 + ro2);
    const double fc = (fk * fk) * std::sqrt(fk);
    const double facxy = ((3.0 * adrt) * fc) * (1.0 / tr);
    const double xzr = xsm * zr;
    const double yzr = y * zr;
    const double xzyz = xsm * dzsx + y * dzsy;
    const double faq = zr * xzyz - ((ddr * c.dd) * dfa0) * xsm;
    const double bxsm = facxy * xzr;
    D(2, 5) = facxy * yzr;
    const double bzsm = fc * (2.0 * adrt2 - ro2) + facxy * faq;
    D(1, 5) = bxsm * cps + bzsm * sps;
    D(3, 5) = bzsm * cps - bxsm * sps;

    // Tail current.
    double dsh = c.dt + c.del * y2;
    if (std::fabs(c.gam) >= 1e-6) {
        const double xxd = xsm - kXcTail;
        const double rqd = 1.0 / (xxd * xxd + 40.0);
        const double rqds = std::sqrt(rqd);
        c.hstep = 0.5 * (1.0 + xxd * rqds);
        c.hs = (-kHx40 * rqd) * rqds;
        c.gamh = c.gam * c.hstep;
        dsh = dsh + c.gamh;
        c.xghs = (xsm * c.gam) * c.hs;
        c.adsl = -dsh * c.xghs;
    }
    const double t = std::sqrt(zr * zr + dsh * dsh);
    const double xsmx = xsm - c.sx;
    const double rds2 = 1.0 / (xsmx * xsmx + 170.0);
    const double rds = std::sqrt(rds2);
    const double v = 0.5 * (1.0 - xsmx * rds);
    const double dvx = (kHx170 * rds) * rds2;
    const double om = std::sqrt(std::sqrt(xsm * xsm + 16.0) - xsm);
    const double oms = (-om / (om * om + xsm)) * 0.5;
    const double rdy = 1.0 / (c.p + c.q * om);
    const double rdy2 = rdy * rdy;
    const double fy = 1.0 / (1.0 + y2 * rdy2);
    const double w = v * fy;
    const double yfy1 = ((2.0 * fy) * y2) * rdy2;
    const double fydy = (yfy1 * rdy) * fy;
    const double dwx = dvx * fy + (fydy * c.q) * (oms * v);
    const double ydwy = ((-v) * yfy1) * fy;
    const double ddy = c.twodel * y;
    const double att = c.at + t;
    const double s1 = std::sqrt(att * att + ro2);
    const double f5 = 1.0 / s1;
    const double f7 = 1.0 / (s1 + att);
    const double f1 = f5 * f7;
    const double f3 = f5 * (f5 * f5);
    const double f9 = att * f3;
    const double fs = zr * xzyz - (dsh * y) * ddy + c.adsl;
    const double xdwx = xsm * dwx + ydwy;
    const double wt = w * (1.0 / t);
    const double brrz1 = wt * f1;
    const double brrz2 = wt * f3;
    D(2, 1) = brrz1 * yzr;
    D(2, 2) = brrz2 * yzr;
    const double bz1 = w * f5 + xdwx * f7 + (wt * fs) * f1;
    const double bz2 = w * f9 + xdwx * f1 + (wt * fs) * f3;
    D(1, 1) = (brrz1 * xzr) * cps + bz1 * sps;
    D(3, 1) = bz1 * cps - (brrz1 * xzr) * sps;
    D(1, 2) = (brrz2 * xzr) * cps + bz2 * sps;
    D(3, 2) = bz2 * cps - (brrz2 * xzr) * sps;
    for (int k = 1; k <= 3; ++k) {
        D(k, 16) = D(k, 1) * tlt2;
        D(k, 17) = D(k, 2) * tlt2;
    }

    // Closure currents: two sheets at Z = +-30 in GSM.
    const double zpl = z + kRt;
    const double zmn = z - kRt;
    const double rg2 = x2 + y2;
    const double spl = std::sqrt(zpl * zpl + rg2);
    const double smn = std::sqrt(zmn * zmn + rg2);
    const double xsxc = x - kXcClosure;
    const double rqc2 = 1.0 / (xsxc * xsxc + 50.0);
    const double rqc = std::sqrt(rqc2);
    const double fyc = 1.0 / (1.0 + y2 * c.ryc2);
    const double wc = (0.5 * (1.0 - xsxc * rqc)) * fyc;
    const double dwcx = ((kHc50 * rqc2) * rqc) * fyc;
    const double dwcy = ((c.mryc2 * wc) * fyc) * y;
    const double szrp = 1.0 / (spl + zpl);
    const double szrm = 1.0 / (smn - zmn);
    const double xywc = x * dwcx + y * dwcy;
    const double wcsp = wc / spl;
    const double wcsm = wc / smn;
    const double fxyp = wcsp * szrp;
    const double fxym = wcsm * szrm;
    const double fxpl = x * fxyp;
    const double fxmn = -x * fxym;
    const double fypl = y * fxyp;
    const double fymn = -y * fxym;
    const double fzpl = wcsp + xywc * szrp;
    const double fzmn = wcsm + xywc * szrm;
    D(1, 3) = fxpl + fxmn;
    D(2, 3) = fypl + fymn;
    D(3, 3) = fzpl + fzmn;
    D(1, 4) = (fxpl - fxmn) * sps;
    D(2, 4) = (fypl - fymn) * sps;
    D(3, 4) = (fzpl - fzmn) * sps;

    // Magnetopause and field-aligned current terms.
    const double ex = std::exp(x / c.dx);
    const double ec = ex * cps;
    const double es = ex * sps;
    const double ecz = ec * z;
    const double esz = es * z;
    const double eszy2 = esz * y2;
    const double eszz2 = esz * z2;
    const double ecz2 = ecz * z;
    const double esy = es * y;
    D(1, 6) = ecz;
    D(1, 7) = es;
    D(1, 8) = esy * y;
    D(1, 9) = esz * z;
    D(2, 10) = ecz * y;
    D(2, 11) = esy;
    D(2, 12) = esy * y2;
    D(2, 13) = esy * z2;
    D(3, 14) = ec;
    D(3, 15) = ec * y2;
    D(3, 6) = ecz2 * c.w1;
    D(3, 10) = ecz2 * c.w5;
    D(3, 7) = esz * c.w2;
    D(3, 11) = -esz;
    D(3, 8) = eszy2 * c.w2;
    D(3, 12) = eszy2 * c.w6;
    D(3, 9) = eszz2 * c.w3;
    D(3, 13) = eszz2 * c.w4;

    // Field: the linear parameters times their terms; the Z completions of the magnetopause
    // terms enter through the combined coefficients.
    const double sx1 = a(6) * D(1, 6) + a(7) * D(1, 7) + a(8) * D(1, 8) + a(9) * D(1, 9);
    const double sy1 = a(10) * D(2, 10) + a(11) * D(2, 11) + a(12) * D(2, 12) + a(13) * D(2, 13);
    const double sz1 = a(14) * D(3, 14) + a(15) * D(3, 15) + c.k610 * ecz2 + c.k711 * esz +
                       c.k812 * eszy2 + c.k913 * eszz2;
    double tl[3];
    for (int k = 1; k <= 3; ++k) {
        const double cl = a(3) * D(k, 3) + a(4) * D(k, 4);
        tl[k - 1] = a(1) * D(k, 1) + a(2) * D(k, 2) + cl + a(16) * D(k, 16) + a(17) * D(k, 17);
    }
    F(1) = tl[0] + a(5) * D(1, 5) + sx1 + c.sxa;
    F(2) = tl[1] + a(5) * D(2, 5) + sy1 + c.sya;
    F(3) = tl[2] + a(5) * D(3, 5) + sz1 + c.sza;
}

namespace {
// State of the entry, kept between calls: the column is loaded only when the bin changes,
// and T89 derives its constants only on the call right after a load.
int32_t t89c_bin = 10;  // no valid bin: the first call loads a column
int32_t t89c_load = 0;  // 1 on the call after a load, 2 afterwards
Vec<float, 30> t89c_a{};
Vec<float, 4> t89c_v{};
Vec<double, 3> t89c_f{};
Mat<double, 3, 30> t89c_d{};
}  // namespace

// Reads KP_BIN (PARMOD is not used), PS, X, Y, Z and the loaded column; sets BX, BY, BZ and,
// on a change of bin, the loaded column.
// The table has bins 1..7 only; a bin outside is held to the nearest one, as MAGFD holds Kp:
// bin 7 stands for Kp of 6- and above in the published model, and no real Kp is below bin 1.
void T89C(int32_t KP_BIN, const Vec<float, 10>& /*PARMOD*/, float PS, float X, float Y, float Z,
          float& BX, float& BY, float& BZ) {
    const int32_t bin = KP_BIN < 1 ? 1 : KP_BIN > 7 ? 7 : KP_BIN;
    if (bin != t89c_bin) {
        t89c_load = 1;
        t89c_bin = bin;
        for (int i = 1; i <= 30; ++i) t89c_a(i) = T89_PARAM_TABLE(i, bin);
    }
    t89c_v(1) = X;
    t89c_v(2) = Y;
    t89c_v(3) = Z;
    t89c_v(4) = PS;
    T89(t89c_load, t89c_a, t89c_v, t89c_f, t89c_d);
    if (t89c_load == 1) t89c_load = 2;
    BX = float(t89c_f(1));
    BY = float(t89c_f(2));
    BZ = float(t89c_f(3));
}

}  // namespace zyr
