// The run log's error lines, the configuration summary and the exit status.
#pragma once
#include <cstdint>
#include <string_view>

#include "common/ftext.h"

namespace zyr {

// Current folder of the input file being processed (blank-filled; set by the driver). The
// summary is not written through it: the folder is the current one.
inline FText<100> WORK_DIR;

// One run-log line: "ERROR: " and the message without trailing blanks (a closing NUL dropped).
void LOG_ERROR_MESSAGE(std::string_view message);
// One run-log line naming a trace point that is not used, and why: "POINT LEFT OUT, FREQUENCY="
// with the frequency (F12.4; twelve asterisks when it is no finite number), then why, then
// the frequency of the neighbour it is too close to when one is given.
void log_point_left_out(float f, std::string_view why);
void log_point_left_out(float f, std::string_view why, float neighbour);
// Rewrites "ZYR_NH_CFG.TXT" in the current folder.
void WRITE_CONFIG();
// The line that says why the run records code; STOP_WITH_EXIT_CODE prints it before the
// digits when the run ends with that code. A later call replaces it.
void set_exit_reason(int32_t code, std::string_view line);
// Prints that line when n is the code it was given for and one whose digits are printed.
void print_exit_reason(int32_t n);
// Ends the process with the status of the exit table, or returns for codes outside it.
void STOP_WITH_EXIT_CODE(int32_t n);

}  // namespace zyr
