/*
 * Builds each output name from the trimmed input name plus an extension, and keeps, per output
 * kind, whether the earlier file of that name could not be removed. remove_earlier_outputs sets
 * those flags and must run for an input before open_own_output, which refuses a kept name without
 * a second message.
 */
#include "run/output_names.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "common/blocks_run.h"
#include "common/ftext.h"

namespace zyr {

static const char* extension(InputOutput which) {
    switch (which) {
    case InputOutput::Out: return ".OUT";
    case InputOutput::Profile: return ".PRO";
    case InputOutput::Position: return ".POS";
    case InputOutput::FieldLine: return ".FDL";
    }
    // Not reached for the four enumerators; an out-of-range value gets no extension.
    return "";
}

std::string input_output_name(std::string_view input, InputOutput which) {
    return std::string(trim_blanks(input)) + extension(which);
}

std::string current_output_name(InputOutput which) {
    return input_output_name(RUN_CONTROL_BLOCK.INPUT_FILE.view(), which);
}

// The names of the current input that could not be removed, by InputOutput.
static bool g_kept[4] = {};

void remove_earlier_outputs() {
    for (const InputOutput which : {InputOutput::Profile, InputOutput::Position, InputOutput::FieldLine}) {
        const std::string name = current_output_name(which);
        // Kept only when unlink fails for a reason other than the file being absent.
        g_kept[int(which)] = ::unlink(name.c_str()) != 0 && errno != ENOENT;
        if (g_kept[int(which)]) record_file_failure("cannot remove the earlier file " + name + ": " + std::strerror(errno));
    }
}

bool open_own_output(TextFile& f, InputOutput which, const char* what) {
    if (g_kept[int(which)]) return false;
    const std::string name = current_output_name(which);
    ::unlink(name.c_str());  // this run's own file of an earlier trace; a failure shows at the open
    if (f.open(name, TextFile::Mode::New)) return true;
    record_file_failure(std::string("cannot write the ") + what + " file " + name + ": " + f.open_failure());
    return false;
}

}  // namespace zyr
