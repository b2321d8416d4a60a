// Placeholder bodies until this group is built.
#include "field/recalc.h"

namespace zyr {

void RECALC(int32_t /*iyear*/, int32_t /*iday*/, int32_t /*ihour*/, int32_t /*min*/, int32_t /*isec*/, double& /*psi8*/) {}

}  // namespace zyr
