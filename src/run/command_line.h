// The run's settings from the positional command line.
#pragma once
#include <cstdint>

namespace zyr {

// Fills the run settings from the command line, or the defaults when there is none.
// The status belongs to the dialog hooks and is left unchanged.
void DATA_SPECIFY(int32_t& status);
// The gyrofrequency at the satellite given as argument 5 (kHz), as DATA_SPECIFY read it.
float gyrofrequency_argument();

// True when the first argument is -h or --help: the usage is printed and nothing is run.
bool help_requested();
// The usage line and the arguments, on standard output.
void print_usage();

}  // namespace zyr
