/*
 * Reads the positional command line into the shared run blocks: argument i sets the i-th setting,
 * number arguments through free-format reads, and arguments past the eighth are ignored. With no
 * arguments a fixed set of defaults is written instead. The FH_SAT value read is also copied to a
 * file-level variable, which gyrofrequency_argument returns, so DATA_SPECIFY must run before that
 * is asked. help_requested and print_usage serve the -h/--help case apart from the run.
 */
#include "run/command_line.h"

#include <string>

#include "common/blocks_run.h"
#include "common/fformat.h"
#include "platform/platform.h"

namespace zyr {

// Reads the free-format number at the start of an argument; an argument that holds no
// number leaves the setting as it was.
template <class T>
static void read_number_argument(const FText<256>& arg, T& value) {
    (void)read_free(arg.view(), value);
}

// The gyrofrequency argument as read, kept apart from FH_SAT, which each input file sets anew.
static float g_fh_sat_argument = 0.0f;

// Returns 0 until DATA_SPECIFY has run.
float gyrofrequency_argument() { return g_fh_sat_argument; }

// Reads the argument count and arguments; sets INPUT_FILE, FIELD_MODEL, PROCESS_MODE,
// DUCT_MODE, FH_SAT, FX_SAT, NCOEF_MAX, GEOSPACE_DIR (or the defaults), BATCH_MODE, PLOT_OPTION.
void DATA_SPECIFY(int32_t& /*status*/) {
    auto& rc = RUN_CONTROL_BLOCK;
    auto& rf = RUN_FILES_BLOCK;
    // Set before the branch, so the run with arguments and the run without both get batch mode and
    // no plots.
    rf.BATCH_MODE = true;
    rf.PLOT_OPTION = "None  ";
    const int n = argument_count();
    // The defaults are written only when there are no arguments: with, say, two arguments,
    // PROCESS_MODE to NCOEF_MAX and KP_INDEX keep whatever the blocks already held.
    if (n == 0) {
        rc.INPUT_FILE = "INPUT.RSI";
        rf.FIELD_MODEL = "T96 ";
        rc.KP_INDEX = 0.3f;
        rc.PROCESS_MODE = 5;
        rc.DUCT_MODE = 1;
        // -9999 is not positive, so file_gyrofrequency never takes this argument value over the
        // model's.
        rc.FH_SAT = -9999.0f;
        START_FREQ_BLOCK.FX_SAT = -9999.0f;
        rc.NCOEF_MAX = 10;
        rf.GEOSPACE_DIR.fill(' ');
        rf.GEOSPACE_DIR(1) = '\0';
        g_fh_sat_argument = rc.FH_SAT;
        return;
    }
    FText<256> arg;
    for (int i = 1; i <= n; ++i) {
        get_argument(i, arg);
        switch (i) {
        case 1: rc.INPUT_FILE = arg.view(); break;
        // Only the first 4 characters are kept.
        case 2: rf.FIELD_MODEL = arg.view().substr(0, 4); break;
        case 3: read_number_argument(arg, rc.PROCESS_MODE); break;
        case 4: read_number_argument(arg, rc.DUCT_MODE); break;
        case 5: read_number_argument(arg, rc.FH_SAT); break;
        case 6: read_number_argument(arg, START_FREQ_BLOCK.FX_SAT); break;
        case 7: read_number_argument(arg, rc.NCOEF_MAX); break;
        case 8: rf.GEOSPACE_DIR = argument_text(8); break;  // whole: data folders nest deep
        default: break;  // ignored
        }
    }
    // When there are fewer than five arguments, or the fifth holds no number, this copies the
    // FH_SAT the block already held.
    g_fh_sat_argument = rc.FH_SAT;
}

bool help_requested() {
    const std::string first = argument_text(1);
    // Only the first argument is looked at, and only these two exact spellings count.
    return first == "-h" || first == "--help";
}

void print_usage() {
    console_line(
        "Usage: ZYR_NH [INPUT [MODEL [PROCESS_MODE [DUCT_MODE [FH_SAT [FX_SAT [NCOEF [GEOSPACE_DIR]]]]]]]]\n"
        "\n"
        "  INPUT         input trace file, or a quoted wildcard path ('dir/*' or 'dir/name.*'): the\n"
        "                input names are then read from FILELIST.TMP in the current folder, relative\n"
        "                to dir/\n"
        "  MODEL         field-model keyword (first 4 characters): T96, T01, T89, Mead;\n"
        "                anything else, or none, IGRF alone\n"
        "  PROCESS_MODE  read, but every file is processed as an X-mode trace (5)\n"
        "  DUCT_MODE     read, but set per trace from the satellite's magnetic latitude\n"
        "  FH_SAT        gyrofrequency at the satellite, kHz; used only when FCE ACTUAL is exactly 0\n"
        "  FX_SAT        X cut-off at the satellite, kHz; recomputed from the trace\n"
        "  NCOEF         number of profile coefficients; the inversion always starts with 10\n"
        "  GEOSPACE_DIR  geospace data folder, holding YYYY-MM/ month folders; every run needs it,\n"
        "                whatever the model (without it the status is 18)\n"
        "\n"
        "With no arguments: INPUT.RSI and T96. The .OUT, .PRO, .POS and .FDL files go next to the\n"
        "input, the other files into the current folder. Exit status: 0 done, 1 a file problem,\n"
        "2-19 geospace data missing or invalid, 40 or 41 a failed inversion.\n"
        "-h or --help as the first argument prints this text and runs nothing.");
}

}  // namespace zyr
