// The geospace step: Dst, IMF and solar-wind parameters of the external field models.
#pragma once
#include <cstdint>
#include <string>

#include "common/arrays.h"
#include "common/ftext.h"

namespace zyr {

// The one entry of the geospace step, once per input file. Reads UT_TIME_BLOCK, FIELD_MODEL and
// GEOSPACE_DIR; sets DST_FILE, IMF_FILE, SW_FILE and MODEL_PARAMS(1..6); logs failures and sets
// exit_code (2..19) from the status table; writes a block into "MFD_MESSAGE.LOG". An exit code
// already set on entry makes it return right after the file discovery.
void GET_GEOSPACE_DATA(int32_t& exit_code);
// Why the last GET_GEOSPACE_DATA set the exit code it left: the status table's text, or what the
// file discovery looked for and did not find; "" when it set none.
const std::string& geospace_failure();

// Status table. Given: a geospace status. Returned: for -52..-1 the message (blank-filled) and the
// exit code of the status (-1 leaves the exit code); any other status changes neither.
void GET_GEOSPACE_ERROR_MESSAGE(int32_t status, FText<120>& message, int32_t& exit_code);

// Writes the observation's date, time and Dst into "MFD_MESSAGE.LOG" (SHIFT_DOY = 0), or the IMF,
// pressure, G1/G2 and shifted time (SHIFT_DOY != 0; a negative T_SHIFT is moved into its day).
void WRITE_INFO(int32_t SHIFT_DOY, float& T_SHIFT, const Vec<float, 10>& MODEL_PARAMS);

}  // namespace zyr
