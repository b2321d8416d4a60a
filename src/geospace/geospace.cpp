// Placeholder bodies until this group is built.
#include "geospace/geospace.h"

namespace zyr {

void GET_GEOSPACE_DATA(int32_t& /*exit_code*/) {}

}  // namespace zyr
