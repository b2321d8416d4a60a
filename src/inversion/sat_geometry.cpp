// Placeholder bodies until this group is built.
#include "inversion/sat_geometry.h"

namespace zyr {

void GET_FIELD_SATELLITE() {}
void RAY_COS_IN_GSM() {}
void CAL_DIPANGLE_SATELLITE() {}

}  // namespace zyr
