// Image-dipole model: the tilted Earth dipole and two images that stand for the compressed
// dayside magnetosphere; analytic field and gradient.
#include "field/image_dipole.h"

#include <cmath>

#include "common/fortran.h"

namespace zyr {

namespace {

constexpr double kUnitMoment = 31100.0;  // nT RE^3
constexpr double kImage1Moment = 80.0;
constexpr double kImage2Moment = 25.0;

// The positions were computed with a single-precision third and 11.3; keep those operands.
double image_position(double moment, double factor) {
    return (std::pow(moment, double(1.0f / 3.0f)) + 1.0) * factor;
}

// The field part of MAGNET_DIPOLE_CART; shared so that the field-only path gives the same bits.
struct DipoleTerms {
    double M, R, R5;
};

inline DipoleTerms dipole_field(const Vec<double, 3>& X, Vec<double, 3>& B, double SCALE) {
    DipoleTerms t;
    t.M = -SCALE * kUnitMoment;
    const double x = X(1), y = X(2), z = X(3);
    t.R = std::sqrt(x * x + y * y + z * z);
    t.R5 = ipow(t.R, 5);
    B(1) = 3.0 * t.M * x * z / t.R5;
    B(2) = 3.0 * t.M * y * z / t.R5;
    B(3) = t.M * (3.0 * (z * z) - t.R * t.R) / t.R5;
    return t;
}

}  // namespace

const double IMAGE_D1 = image_position(kImage1Moment, 10.0);
const double IMAGE_D2 = image_position(kImage2Moment, double(11.3f));

// Reads X, SCALE; sets B and DB of the dipole.
void MAGNET_DIPOLE_CART(const Vec<double, 3>& X, Vec<double, 3>& B, Mat<double, 3, 3>& DB,
                        double SCALE) {
    const DipoleTerms t = dipole_field(X, B, SCALE);
    const double M = t.M, R = t.R, R5 = t.R5;
    const double x = X(1), y = X(2), z = X(3);
    const double xr = x / R, yr = y / R, zr = z / R;
    DB(1, 1) = (3.0 * M * z / R5) * (1.0 - 5.0 * (xr * xr));
    DB(2, 2) = (3.0 * M * z / R5) * (1.0 - 5.0 * (yr * yr));
    DB(3, 3) = (M * z / R5) * (9.0 - 15.0 * (zr * zr));
    DB(1, 2) = -(5.0 * y / (R * R)) * B(1);
    DB(1, 3) = (3.0 * M * x / R5) * (1.0 - 5.0 * (zr * zr));
    DB(2, 3) = (3.0 * M * y / R5) * (1.0 - 5.0 * (zr * zr));
    DB(2, 1) = DB(1, 2);
    DB(3, 1) = DB(1, 3);
    DB(3, 2) = DB(2, 3);
}

// Reads A, C, S; sets B.
void SMTOGSM(const Vec<double, 3>& A, Vec<double, 3>& B, double C, double S) {
    const double a1 = A(1), a2 = A(2), a3 = A(3);
    B(1) = a1 * C + a3 * S;
    B(2) = a2;
    B(3) = a3 * C - a1 * S;
}

// Reads M, C, S; sets MOUT = R M R^T.
void SMTOGSM1(const Mat<double, 3, 3>& M, Mat<double, 3, 3>& MOUT, double C, double S) {
    Mat<double, 3, 3> R{};
    R(1, 1) = C;
    R(1, 3) = S;
    R(2, 2) = 1.0;
    R(3, 1) = -S;
    R(3, 3) = C;
    const Mat<double, 3, 3> MIN = M;  // MOUT may be M
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) {
            double acc = 0.0;
            for (int k = 1; k <= 3; ++k)
                for (int l = 1; l <= 3; ++l) acc = acc + R(i, k) * MIN(k, l) * R(j, l);
            MOUT(i, j) = acc;
        }
}

// Sets A = A + B.
void VEC_ADD(Vec<double, 3>& A, const Vec<double, 3>& B) {
    for (int i = 1; i <= 3; ++i) A(i) = A(i) + B(i);
}

// Sets A = A + B.
void MAT_ADD(Mat<double, 3, 3>& A, const Mat<double, 3, 3>& B) {
    for (int j = 1; j <= 3; ++j)
        for (int i = 1; i <= 3; ++i) A(i, j) = A(i, j) + B(i, j);
}

// Sets A = A S.
void VEC_MUL(Vec<double, 3>& A, double S) {
    for (int i = 1; i <= 3; ++i) A(i) = A(i) * S;
}

// Sets A = A S.
void MAT_MUL(Mat<double, 3, 3>& A, double S) {
    for (int j = 1; j <= 3; ++j)
        for (int i = 1; i <= 3; ++i) A(i, j) = A(i, j) * S;
}

// Reads PSI, X; sets B and DB: Earth dipole + cos(PSI) x image 1 + sin(PSI) x image 2.
void image_dipole_model(double PSI, const Vec<double, 3>& X, Vec<double, 3>& B,
                        Mat<double, 3, 3>& DB) {
    const double c = std::cos(PSI), s = std::sin(PSI);
    Vec<double, 3> p, q, b, b2;
    Mat<double, 3, 3> g, g2;

    SMTOGSM(X, p, c, -s);
    MAGNET_DIPOLE_CART(p, b, g, 1.0);
    SMTOGSM(b, B, c, s);
    SMTOGSM1(g, DB, c, s);

    p(1) = X(1) - IMAGE_D1;
    p(2) = X(2);
    p(3) = X(3);
    MAGNET_DIPOLE_CART(p, b, g, kImage1Moment);
    VEC_MUL(b, c);
    MAT_MUL(g, c);
    VEC_ADD(B, b);
    MAT_ADD(DB, g);

    p(1) = X(1) - IMAGE_D2;
    p(2) = X(2);
    p(3) = X(3);
    SMTOGSM(p, q, 0.0, 1.0);
    MAGNET_DIPOLE_CART(q, b, g, kImage2Moment);
    VEC_MUL(b, s);
    MAT_MUL(g, s);
    SMTOGSM(b, b2, 0.0, -1.0);
    VEC_ADD(B, b2);
    SMTOGSM1(g, g2, 0.0, -1.0);
    MAT_ADD(DB, g2);
}

// Reads PSI, X; sets B exactly as image_dipole_model does, without the gradients.
void image_dipole_field(double PSI, const Vec<double, 3>& X, Vec<double, 3>& B) {
    const double c = std::cos(PSI), s = std::sin(PSI);
    Vec<double, 3> p, q, b, b2;

    SMTOGSM(X, p, c, -s);
    dipole_field(p, b, 1.0);
    SMTOGSM(b, B, c, s);

    p(1) = X(1) - IMAGE_D1;
    p(2) = X(2);
    p(3) = X(3);
    dipole_field(p, b, kImage1Moment);
    VEC_MUL(b, c);
    VEC_ADD(B, b);

    p(1) = X(1) - IMAGE_D2;
    p(2) = X(2);
    p(3) = X(3);
    SMTOGSM(p, q, 0.0, 1.0);
    dipole_field(q, b, kImage2Moment);
    VEC_MUL(b, s);
    SMTOGSM(b, b2, 0.0, -1.0);
    VEC_ADD(B, b2);
}

}  // namespace zyr
