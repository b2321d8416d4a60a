// Shared blocks owned by the field subsystem: the IGRF coefficients of the observation time
// and the rotation quantities between the coordinate systems. Written only by RECALC, read by
// the rotations, the satellite frame and the IGRF synthesis. Zero at start.
#pragma once

#include "common/arrays.h"

namespace zyr {

// Coefficient of degree n, order m at index k = n(n+1)/2 + m + 1 (index 1: degree 0).
struct IgrfCoeffBlock {
    Vec<float, 105> IGRF_G;        // g for the date, Schmidt factors folded in, nT
    Vec<float, 105> IGRF_H;        // h for the date, same treatment
    Vec<float, 105> LEGENDRE_REC;  // recursion coefficient (N-M)(N+M-2)/((2N-1)(2N-3))
};

struct TransformBlock {
    // sin t0, cos t0, sin l0, cos l0, cos t0 cos l0, sin t0 cos l0, cos t0 sin l0, sin t0 sin l0
    // of the northern end of the dipole axis (colatitude t0, east longitude l0, GEO).
    Vec<float, 8> DIPOLE_AXIS_GEO;
    float MAG_SM_SIN;   // rotation about the common Z axis of MAG and SM
    float MAG_SM_COS;
    float TILT_SIN;     // dipole tilt
    float TILT_COS;
    float GSE_GSM_SIN;  // rotation about the common X axis of GSE and GSM
    float GSE_GSM_COS;
    float DIPOLE_TILT;  // rad
    Mat<float, 3, 3> GEO_TO_GSM;  // (i, j) = GSM axis i . GEO axis j
    float GST_COS;      // Greenwich mean sidereal time
    float GST_SIN;
};

inline IgrfCoeffBlock IGRF_COEFF_BLOCK;
inline TransformBlock TRANSFORM_BLOCK;

}  // namespace zyr
