// Trace preparation and the start frequencies of the traces and at the satellite.
#pragma once
#include <cstdint>

namespace zyr {

void GET_FSFM_TRACE(int32_t k);
void SETUP_TRACEDATA(int32_t k);
void SAT_STARTING_FREQUENCY();
void TRACE_STARTING_FREQUENCY();

}  // namespace zyr
