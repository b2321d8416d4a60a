#include "run/run_log.h"

#include <cmath>
#include <string>

#include "common/blocks_run.h"
#include "common/session_files.h"
#include "common/textfile.h"
#include "platform/platform.h"

namespace zyr {

void LOG_ERROR_MESSAGE(std::string_view message) {
    std::string_view m = trim_right(message);
    if (!m.empty() && m.back() == '\0') m.remove_suffix(1);
    run_log().writef("(A)", std::string("ERROR: ") + std::string(m));
}

namespace {

// A field never set holds NULs only: the summary shows it as blanks of its width, so that the
// file reads as text throughout. A name that was set shows whole, even a blank one.
bool never_set(std::string_view field) {
    return !field.empty() && field.find_first_not_of('\0') == std::string_view::npos;
}

template <int N>
std::string shown(const FText<N>& field) {
    return never_set(field.view()) ? std::string(N, ' ') : field.str();
}

// A data file name or the Kp text as its summary line shows it: without trailing blanks.
template <int N>
std::string shown_trimmed(const FText<N>& field) {
    return std::string(trim_right(shown(field)));
}

}  // namespace

static const char* const kLeftOut = "POINT LEFT OUT, FREQUENCY=";

void log_point_left_out(float f, std::string_view why) {
    if (std::isfinite(f)) run_log().writef("(A,F12.4,A)", kLeftOut, f, why);
    else run_log().writef("(A,A,A)", kLeftOut, "************", why);
}

void log_point_left_out(float f, std::string_view why, float neighbour) {
    run_log().writef("(A,F12.4,A,F12.4)", kLeftOut, f, why, neighbour);
}

// Reads RUN_FILES_BLOCK; writes the seven summary lines.
void WRITE_CONFIG() {
    const auto& rf = RUN_FILES_BLOCK;
    // By its plain name, like every session file: the folder's path as a 100-character field
    // loses a trailing blank of the folder's name, or the whole of a longer path, and would
    // name another folder.
    TextFile cfg;
    if (!cfg.open(kConfigSummaryName, TextFile::Mode::Replace)) {
        record_file_failure(std::string("cannot write the configuration summary ") + kConfigSummaryName + ": " +
                            cfg.open_failure());
        return;
    }
    cfg.writef("(A29,1X,A4)", "Default magnetic field model:", shown(rf.FIELD_MODEL));
    cfg.writef("(A28,1X,A6)", "Field line plotting options:", shown(rf.PLOT_OPTION));
    cfg.writef("(A32,1X,A3)", "Pre-specified Dst/IMF/SWE Files?", shown(rf.PRESPECIFIED_FILES));
    cfg.writef("(A)", "Kp value used: " + shown_trimmed(rf.KP_TEXT));
    cfg.writef("(A)", "DST: " + shown_trimmed(rf.DST_FILE));
    cfg.writef("(A)", "IMF: " + shown_trimmed(rf.IMF_FILE));
    cfg.writef("(A)", "SW:  " + shown_trimmed(rf.SW_FILE));
    cfg.close();
}

// The digits alone do not say which file or which data failed: the reason of the last
// recorded code goes first.
static int32_t g_reason_code = 0;
static std::string g_reason;

void set_exit_reason(int32_t code, std::string_view line) {
    g_reason_code = code;
    g_reason = std::string(line);
}

// The codes whose digits end the run on standard error.
static bool printed_code(int32_t n) { return (n >= 1 && n <= 19) || n == 40 || n == 41 || (n >= 100 && n <= 103); }

void print_exit_reason(int32_t n) {
    if (printed_code(n) && n == g_reason_code && !g_reason.empty()) error_line(g_reason);
}

void STOP_WITH_EXIT_CODE(int32_t n) {
    if (n < 0) return;
    if (n == 0) process_exit(0);
    if (!printed_code(n)) return;
    print_exit_reason(n);
    error_line(std::to_string(n));
    process_exit(n);
}

}  // namespace zyr
