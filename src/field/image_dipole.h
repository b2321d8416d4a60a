// The image-dipole field model: the Earth's tilted dipole plus two image dipoles on the
// sunward GSM X axis, with the exact gradient; double precision throughout.
#pragma once

#include "common/arrays.h"

namespace zyr {

// Field B (nT) and gradient DB(i, j) = dB_i/dx_j (nT/RE) at X (GSM, Earth radii) for the dipole
// tilt PSI (rad). B and DB are overwritten.
void image_dipole_model(double PSI, const Vec<double, 3>& X, Vec<double, 3>& B,
                        Mat<double, 3, 3>& DB);
// The same field alone, bit-identical to the B of image_dipole_model.
void image_dipole_field(double PSI, const Vec<double, 3>& X, Vec<double, 3>& B);

// Field and gradient of a dipole of moment SCALE x 31100 nT RE^3 pointing along -Z, at X
// relative to the dipole.
void MAGNET_DIPOLE_CART(const Vec<double, 3>& X, Vec<double, 3>& B, Mat<double, 3, 3>& DB,
                        double SCALE);
// Rotation about Y: B = (A1 C + A3 S, A2, A3 C - A1 S); (cos psi, sin psi) turns SM into GSM.
void SMTOGSM(const Vec<double, 3>& A, Vec<double, 3>& B, double C, double S);
// The same rotation of a tensor: MOUT = R M R^T.
void SMTOGSM1(const Mat<double, 3, 3>& M, Mat<double, 3, 3>& MOUT, double C, double S);
void VEC_ADD(Vec<double, 3>& A, const Vec<double, 3>& B);
void MAT_ADD(Mat<double, 3, 3>& A, const Mat<double, 3, 3>& B);
void VEC_MUL(Vec<double, 3>& A, double S);
void MAT_MUL(Mat<double, 3, 3>& A, double S);

// Positions of the image dipoles on the GSM X axis (Earth radii).
extern const double IMAGE_D1;
extern const double IMAGE_D2;

}  // namespace zyr
