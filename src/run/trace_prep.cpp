// Placeholder bodies until this group is built.
#include "run/trace_prep.h"

namespace zyr {

void GET_FSFM_TRACE(int32_t /*k*/) {}
void SETUP_TRACEDATA(int32_t /*k*/) {}
void SAT_STARTING_FREQUENCY() {}
void TRACE_STARTING_FREQUENCY() {}

}  // namespace zyr
