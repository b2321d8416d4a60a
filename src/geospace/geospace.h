// The geospace step: Dst, IMF and solar-wind parameters of the external field models.
#pragma once
#include <cstdint>

namespace zyr {

void GET_GEOSPACE_DATA(int32_t& exit_code);

}  // namespace zyr
