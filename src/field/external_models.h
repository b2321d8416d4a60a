// The external magnetospheric field models, one calling form for all: Kp bin (T89c only),
// the parameter vector (Pdyn, Dst, By, Bz, G1, G2), the dipole tilt (rad) and a GSM position
// (Earth radii) in; the external field alone (nT, GSM) out.
#pragma once
#include <cstdint>

#include "common/arrays.h"

namespace zyr {

void T96_01(int32_t KP_BIN, const Vec<float, 10>& PARMOD, float PS, float X, float Y, float Z,
            float& BX, float& BY, float& BZ);
void T01_01(int32_t KP_BIN, const Vec<float, 10>& PARMOD, float PS, float X, float Y, float Z,
            float& BX, float& BY, float& BZ);
void T89C(int32_t KP_BIN, const Vec<float, 10>& PARMOD, float PS, float X, float Y, float Z,
          float& BX, float& BY, float& BZ);

}  // namespace zyr
