#include "run/output_names.h"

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
    return "";
}

std::string input_output_name(std::string_view input, InputOutput which) {
    return std::string(trim_blanks(input)) + extension(which);
}

std::string current_output_name(InputOutput which) {
    return input_output_name(RUN_CONTROL_BLOCK.INPUT_FILE.view(), which);
}

}  // namespace zyr
