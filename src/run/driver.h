// The main program: the run over the input files and their traces.
#pragma once
#include <cstdint>

namespace zyr {

// Program entry: runs ZYR_NH and turns its exit code into the process status.
void MAIN();
// The whole run; EXIT_CODE receives the code of the last failure (never reset).
void ZYR_NH(int32_t& EXIT_CODE);
// Second entry of ZYR_NH: the run again from the command-line step (interactive mode only).
void RESTART_RUN();

// Status of the process when a file the run cannot do without cannot be opened.
constexpr int kPlatformFailureStatus = 1;

}  // namespace zyr
