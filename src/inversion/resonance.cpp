// Placeholder bodies until this group is built.
#include "inversion/resonance.h"

namespace zyr {

void RESONANCE() {}

}  // namespace zyr
