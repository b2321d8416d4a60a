// Per-date set-up of the field subsystem: IGRF coefficients, rotation quantities and the
// dipole tilt for one observation time; the Sun's position and the sidereal time.
#pragma once
#include <cstdint>

namespace zyr {

// Reads the time (year, day of year, hour, minute, second); sets IGRF_COEFF_BLOCK,
// TRANSFORM_BLOCK and PSI8 (dipole tilt, rad). Years outside 1965-2010 are clamped with a
// warning on the console.
void RECALC(int32_t IYEAR, int32_t IDAY, int32_t IHOUR, int32_t MIN, int32_t ISEC, double& PSI8);

// Reads the time; sets the Greenwich mean sidereal time GST, the Sun's ecliptic longitude
// SLONG, right ascension SRASN and declination SDEC (all rad). Outside 1901-2099 the outputs
// are left unchanged.
void SUN_EARTH(int32_t IYEAR, int32_t IDAY, int32_t IHOUR, int32_t MIN, int32_t ISEC, float& GST,
               float& SLONG, float& SRASN, float& SDEC);

}  // namespace zyr
