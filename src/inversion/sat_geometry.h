// Field and ray geometry at the satellite.
#pragma once

namespace zyr {

void GET_FIELD_SATELLITE();
void RAY_COS_IN_GSM();
void CAL_DIPANGLE_SATELLITE();

}  // namespace zyr
