// Satellite frame, magnetic coordinates and magnetic local time of the satellite.
#pragma once

namespace zyr {

void RECALC2();
void SM_MAGLON_MAGLAT(float xsm, float ysm, float zsm, float r, float& xmag, float& ymag, float& zmag, float& mlon, float& mlat);
void CAL_MLT_SAT();

}  // namespace zyr
