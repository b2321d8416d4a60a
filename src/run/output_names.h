// The files the run writes next to an input file, named after it: the input's name as the
// file system sees it (without leading and trailing blanks) with an extension appended. The
// writers of these files and the driver's check that no input is one of them all take the
// names from here, so that the check covers exactly the files written.
#pragma once
#include <string>
#include <string_view>

#include "common/textfile.h"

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

// Removes the current input's ".PRO", ".POS" and ".FDL" that an earlier run left, so that
// every file named after the input is this run's or absent, whatever becomes of this one. A
// link goes, never what it points to. A name the system cannot remove (a folder, one in a
// folder closed to writing) is a file failure: a line names it, the run ends with status 1,
// and nothing is written under that name for this input.
void remove_earlier_outputs();
// Opens f on the current input's ".PRO", ".POS" or ".FDL" as a new file of this run's own,
// never through a link, even one made since the removal above: a file this run wrote there
// for an earlier trace goes first. False when it cannot be opened; unless the name could not
// be removed (already named), a line names the file (what: "profile", "position", "listing").
bool open_own_output(TextFile& f, InputOutput which, const char* what);

}  // namespace zyr
