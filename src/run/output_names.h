// The files the run writes next to an input file, named after it: the input's name as the
// file system sees it (without leading and trailing blanks) with an extension appended. The
// writers of these files and the driver's check that no input is one of them all take the
// names from here, so that the check covers exactly the files written.
#pragma once
#include <string>
#include <string_view>

namespace zyr {

enum class InputOutput {
    Out,        // ".OUT": the session echoed and the inversion section
    Profile,    // ".PRO": the profile rows
    Position,   // ".POS": the row at the satellite
    FieldLine,  // ".FDL": the field line through the satellite
};
constexpr InputOutput kInputOutputs[] = {InputOutput::Out, InputOutput::Profile, InputOutput::Position,
                                         InputOutput::FieldLine};

// Given: an input's name (a name field or a file-system name; leading and trailing blanks are
// dropped) and which file. Returned: that file's name.
std::string input_output_name(std::string_view input, InputOutput which);
// The same for the input being processed (INPUT_FILE of RUN_CONTROL_BLOCK).
std::string current_output_name(InputOutput which);

}  // namespace zyr
