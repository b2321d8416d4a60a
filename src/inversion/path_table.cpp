// Placeholder bodies until this group is built.
#include "inversion/path_table.h"

namespace zyr {

void FHRI_RAY_PATH() {}

}  // namespace zyr
