// The run's settings from the positional command line.
#pragma once
#include <cstdint>

namespace zyr {

// Fills the run settings from the command line, or the defaults when there is none.
// The status belongs to the dialog hooks and is left unchanged.
void DATA_SPECIFY(int32_t& status);

}  // namespace zyr
