// Readers of the daily ACE CDF files: magnetometer (MFI) and solar-wind plasma (SWE).
#pragma once
#include <cstdint>
#include <string>

#include "common/blocks_geospace.h"
#include "common/ftext.h"

namespace zyr {

// Appends the in-range records of the MFI file of the given day to the series (time in whole
// seconds of that day, By, Bz, day of year). status on failure only: -36 open, -37 read,
// -38 a record of another day. A file that would overflow the series' slots fails with -37.
void READ_CDF_MFI(int32_t year, int32_t doy, const PathText& file, ImfSeries& s, int32_t& status);

// The same for the SWE file: time, spacecraft X, velocity and dynamic pressure. status on failure
// only: -39 open, -40 read (or overflow), -41 a record of another day.
void READ_CDF_SWE(int32_t year, int32_t doy, const PathText& file, SwSeries& s, int32_t& status);

// The name of the last file either reader could not open (-36, -39), as the system got it:
// "" for a blank name (no file was found).
const std::string& unopened_ace_file();

}  // namespace zyr
