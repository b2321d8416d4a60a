// The inversion of one trace into a Chebyshev profile.
#pragma once
#include <cstdint>

namespace zyr {

// Codes of INVERSION_ERR set here (0 = success).
constexpr int32_t kErrNoMonotonicFit = 14;  // RM <= RS with no coefficients left to drop, a fit
                                            // that still turns at two coefficients or holds no
                                            // number, or a profile that falls back
constexpr int32_t kErrValley = 15;          // no positive plasma frequency in the valley
constexpr int32_t kErrStartAboveEnd = 16;   // FSTART >= FEND
constexpr int32_t kErrNoPoints = 17;        // fewer distinct frequencies of the mode than coefficients
constexpr int32_t kErrStartGradient = 18;   // the second profile does not rise at its start
constexpr int32_t kErrEndBelowGyro = 19;    // the last X frequency below the end gyrofrequency

// Reads the working trace, FH_SAT, RI_SAT, PROCESS_MODE, NCOEF_MAX, ITRACE; writes the
// profile model, its accepted copy, FHSTART, RISTART and INVERSION_ERR; logs its progress.
void INVERT();
// Doubles the density of the working trace (FREQ_W, RANGE_W) by parabolas in ln f: N points
// become 2N - 1. Needs 3 <= N <= 256. A point less than 0.0005 kHz from one of the two before it,
// or with no usable frequency or range, and a midpoint whose parabola fails are left out, each
// with a run-log line; with fewer than three points left the trace is only compacted.
void DATA_INTERPOLATION(int32_t& N);
// After a failure: closes the scratch channels; restarts the run only in interactive mode.
void ERROR_HANDLER();

}  // namespace zyr
