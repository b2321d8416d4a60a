#include "run/output_names.h"

#include "common/blocks_run.h"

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
    size_t b = 0, e = input.size();
    while (b < e && input[b] == ' ') ++b;
    while (e > b && input[e - 1] == ' ') --e;
    return std::string(input.substr(b, e - b)) + extension(which);
}

std::string current_output_name(InputOutput which) {
    return input_output_name(RUN_CONTROL_BLOCK.INPUT_FILE.view(), which);
}

}  // namespace zyr
