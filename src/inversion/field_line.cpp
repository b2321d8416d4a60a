// Placeholder bodies until this group is built.
#include "inversion/field_line.h"

namespace zyr {

void FHRI_FIELD_LINE() {}

}  // namespace zyr
