// The main program: the run over the input files and their traces.
#pragma once
#include <cstdint>

namespace zyr {

// Program entry: runs ZYR_NH and turns its exit code into the process status.
void MAIN();
// The whole run; EXIT_CODE receives the code of the last failure (never reset).
void ZYR_NH(int32_t& EXIT_CODE);

}  // namespace zyr
