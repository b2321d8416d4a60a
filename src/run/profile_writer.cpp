// Placeholder bodies until this group is built.
#include "run/profile_writer.h"

namespace zyr {

void WRITE_PROFILE_DATA() {}

}  // namespace zyr
