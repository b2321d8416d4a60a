// Placeholder bodies until this group is built.
#include "inversion/invert.h"

namespace zyr {

void INVERT() {}

}  // namespace zyr
