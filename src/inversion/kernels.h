// Kernel integrals: the derivative of the virtual range of a sounding frequency with respect
// to each profile coefficient, by a 16-point Gauss-Legendre rule over fN^2.
#pragma once
#include <cstdint>

namespace zyr {

// Given: U (profile variable t), N (basis function 1..10). Returned: d/dt[t T*_(N-1)(t)] at U.
float DTST(const float& U, const int32_t& N);

// F: sounding frequency (kHz). Reads the profile band, NCOEF and the accepted profile (through
// the reflection routines); sets DPKO / DPKX / DPKZ (1..NCOEF), TFHR, RIR, TFH, RI.
void SIKOFK(const float& F);
void SIKXFK(const float& F);
void SIKZFK(const float& F);

// Reads FQ, the mode's window and NCOEF; sets DPO / DPX / DPZ (all 10 x 512), one row per
// point inside the window (ends included), zero elsewhere.
void SIKO();
void SIKX();
void SIKZ();

// FS, FM: start and end plasma frequency of a band (kHz); F: an O-mode frequency. Sets
// DPKO(1..10): the O-mode kernel over the band, zero when F < FM.
void SIKOP(const float& FS, const float& FM, const float& F);

}  // namespace zyr
