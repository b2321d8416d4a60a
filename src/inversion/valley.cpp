// Placeholder bodies until the valley is built: no valley.
#include "inversion/valley.h"

namespace zyr {

void SET_VALLEY_PART1() {}
void SET_VALLEY_PART2() {}
void FSTART_GRADIENT(float& DR_DFN2_OUT) { DR_DFN2_OUT = 0.0f; }
void CAL_PCO_VALLEY(float, float& P) { P = 0.0f; }
void CAL_PCX_VALLEY(float, float& P) { P = 0.0f; }
void CAL_PCZ_VALLEY(float, float& P) { P = 0.0f; }

}  // namespace zyr
