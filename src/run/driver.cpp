// The run driver: command line, the loop over input files and their traces, and the
// progress lines of the run log. The steps keep the order in which the shared blocks are
// filled and read; see the README for the files and the exit statuses.
#include "run/driver.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "common/blocks_inversion.h"
#include "common/blocks_run.h"
#include "common/session_files.h"
#include "common/textfile.h"
#include "field/recalc.h"
#include "field/sat_frame.h"
#include "geospace/geospace.h"
#include "inversion/field_line.h"
#include "inversion/invert.h"
#include "inversion/path_table.h"
#include "inversion/resonance.h"
#include "inversion/sat_geometry.h"
#include "platform/platform.h"
#include "run/calendar.h"
#include "run/clash_check.h"
#include "run/command_line.h"
#include "run/hooks.h"
#include "run/output_names.h"
#include "run/profile_writer.h"
#include "run/run_log.h"
#include "run/trace_prep.h"
#include "run/trace_reader.h"

namespace zyr {

// Driver state kept for the whole process.
static int32_t NUM_PLASMAGRAM = 0;
static bool WILDCARD_MODE = false;
static int32_t DIALOG_STATUS = 0;
static int32_t* g_exit_code = nullptr;  // the exit-code variable of MAIN, for RESTART_RUN

void MAIN() {
    static int32_t EXIT_CODE = 0;
    ZYR_NH(EXIT_CODE);
    // Files a run leaves open when it ends early are written out and checked here; a file
    // that could not be written makes the status 1, whatever else the run recorded. The
    // failure that code stands for is still named: the file failure is not its cause.
    close_all_text_files();
    if (file_failure_recorded()) {
        print_exit_reason(EXIT_CODE);
        process_exit(kPlatformFailureStatus);
    }
    if (RUN_FILES_BLOCK.BATCH_MODE) STOP_WITH_EXIT_CODE(EXIT_CODE);
}

// An input file the run does not process: one run-log line and one standard-error line name
// it, and the run records status 1 (a later code replaces it, as any code does).
static void input_not_opened(const std::string& name, const std::string& reason, int32_t& EXIT_CODE) {
    run_log().writef("(4A)", "INPUT FILE CANNOT BE OPENED: ", printable(name), " - ", reason);
    error_line("ZYR_NH: cannot open the input file " + name + ": " + reason);
    EXIT_CODE = kPlatformFailureStatus;
}

// What one input file asks of the run loop next.
enum class FileOutcome { NextFile, Return };

// Why a trace file could not be read, by the reader's status.
static std::string read_status_reason(int32_t status) {
    switch (status) {
    case 1: return "it has no \"* SESSION END\" line (error code 1)";
    case 99: return "it ends before the end of its traces, with no valid date (error code 99)";
    case 100: return "it ends before the end of its traces (error code 100)";
    default: return "error code " + std::to_string(status);
    }
}

// Ends the run at once on a file it cannot do without, with status 1. The failure an earlier
// file recorded is still named after the line.
[[noreturn]] static void end_run(const std::string& line, int32_t EXIT_CODE) {
    error_line(line);
    print_exit_reason(EXIT_CODE);
    process_exit(kPlatformFailureStatus);
}

// Deletes the output of a file that gave none. One that stays (a folder closed to writing)
// would read as a trace file of its own, so it is a file failure.
static void delete_output(TextFile& output) {
    const std::string name = output.name();
    std::string why;
    if (!output.close_delete(&why)) record_file_failure("cannot remove the earlier file " + name + ": " + why);
}

// A trace file that could not be read: its output goes and code 30 is recorded. The status
// does not tell such a file from a good one, so a line on standard error names it.
static FileOutcome read_error(TextFile& output, const std::string& reason, int32_t& EXIT_CODE) {
    error_line("ZYR_NH: cannot read the input file " + RUN_CONTROL_BLOCK.INPUT_FILE.fs_name() + ": " + reason);
    delete_output(output);
    EXIT_CODE = 30;
    return FileOutcome::NextFile;
}

// Satellite position, magnetic coordinates and local time of the input file.
static void log_satellite_block() {
    auto& log = run_log();
    const auto& so = SAT_ORBIT_BLOCK;
    log.blank();
    log.writef("(A)", "SATELLITE POSITION:");
    log.writef("(A,F10.6)", "    DISTANCE TO THE EARTH CENTER=", so.RSAT);
    log.writef("(A,F6.2)", "             MAGNETIC LOCAL TIME=", so.SAT_MLT);
    log.writef("(A,3F10.6)", "              COORDINATES IN GEI=", so.SAT_GEI(1), so.SAT_GEI(2), so.SAT_GEI(3));
    log.writef("(A,3F10.6)", "              COORDINATES IN GSM=", so.SAT_GSM(1), so.SAT_GSM(2), so.SAT_GSM(3));
    log.writef("(A,3F10.6)", "              COORDINATES IN  SM=", so.SAT_SM(1), so.SAT_SM(2), so.SAT_SM(3));
    log.writef("(A,3F10.6)", "              COORDINATES IN MAG=", so.SAT_MAG(1), so.SAT_MAG(2), so.SAT_MAG(3));
    log.writef("(A,3F10.6)", " GEO-LONGITUDE,LATITUDE(DEGREES)=", so.GEO_LON, so.GEO_LAT);
    log.writef("(A,3F10.6)", " MAG-LONGITUDE,LATITUDE(DEGREES)=", so.SAT_MLON, so.SAT_MLAT);
    log.writef("(A,3F10.6)", "    COSINE OF SATELLITE Z IN GEI=", so.SATZ_GEI(1), so.SATZ_GEI(2), so.SATZ_GEI(3));
}

// Ray, field and cut-off frequencies of the current trace.
static void log_geometry_block() {
    auto& log = run_log();
    const auto& rc = RUN_CONTROL_BLOCK;
    const auto& rg = SAT_RAY_GEOMETRY;
    const auto& sf = START_FREQ_BLOCK;
    log.blank();
    // The heading says the ray and field below are those after the trace's settings (duct
    // mode, ray direction) were specified; readers of the log find the block by this text.
    log.writef("(A)", "AFTER SPECIFICATION:");
    if (SAT_ORBIT_BLOCK.LSHELL > 0.0f) log.writef("(A,F9.3)", " L SHELL=", SAT_ORBIT_BLOCK.LSHELL);
    switch (rc.DUCT_MODE) {
    case 0: log.writef("(A,I1,A)", "PROCESSING MODE=", rc.PROCESS_MODE, " (NON-DUCT)"); break;
    case 1: log.writef("(A,I1,A)", "PROCESSING MODE=", rc.PROCESS_MODE, " (PARALLEL-DUCT)"); break;
    case 2: log.writef("(A,I1,A)", "PROCESSING MODE=", rc.PROCESS_MODE, " (UNTIPARALLEL-DUCT)"); break;
    default: break;
    }
    log.writef("(A,2F11.6,A)", "    RAY AZIMUTH,ELEVATION IN SAT=", rg.RAY_AZ, rg.RAY_EL, "(Degree)");
    log.writef("(A,3F11.6)", "  DIRECTION COSINE OF RAY IN GSM=", rg.RAY_DIR_GSM(1), rg.RAY_DIR_GSM(2), rg.RAY_DIR_GSM(3));
    log.writef("(A,3F11.6)", "   ANGLE WITH GSM-AXIS (Degrees)=", rg.RAY_GSM_ANGLES(1), rg.RAY_GSM_ANGLES(2), rg.RAY_GSM_ANGLES(3));
    log.writef("(A,3F11.6)", "DIRECTION COSINE OF FIELD IN GSM=", rg.B_UNIT_SAT(1), rg.B_UNIT_SAT(2), rg.B_UNIT_SAT(3));
    log.writef("(A,3F11.6)", "   ANGLE WITH GSM-AXIS (Degrees)=", rg.B_GSM_ANGLES(1), rg.B_GSM_ANGLES(2), rg.B_GSM_ANGLES(3));
    log.writef("(A,F11.6,F8.3)", "RAY-FIELD ANGLE(Radians,Degrees)=", rc.RAY_B_ANGLE, rc.RAY_B_ANGLE_DEG);
    log.writef("(A,F11.6)", "             GYRO-FREQUENCY(kHz)=", rc.FH_SAT);
    log.writef("(A,F11.6,F8.3)", "     DIP ANGLE (Radians,Degrees)=", rc.RI_SAT, rc.RI_SAT_DEG);
    log.writef("(A,3F11.6)", "  Z/O/X STARTING FREQUENCY (kHz)=", sf.FZ_SAT, sf.FN_SAT, sf.FX_SAT);
    if (PROFILE_MODEL_BLOCK.RM_MAX < 9999.0f)
        log.writef("(A,F11.6)", "                          RM_MAX=", PROFILE_MODEL_BLOCK.RM_MAX);
    else
        log.writef("(A)", "THE RAY WILL NEVER CROSS THE EARTH.");  // NaN included
    log.writef("(A,F11.6)", "            fH CORRECTION FACTOR=", rc.FCE_SCALE);
}

static void log_resonance_block() {
    auto& log = run_log();
    const auto& rb = RESONANCE_BLOCK;
    log.blank();
    log.writef("(A)", "RESONANCE: RES_FZ   RES_FN   RES_FT   RES_FX");
    log.writef("(9X,4F9.3)", rb.RES_FZ, rb.RES_FN, rb.RES_FT, rb.RES_FX);
    log.writef("(A)", "           RES_FH(N)");
    log.writef("(5X,5F8.3)", rb.RES_FH(1), rb.RES_FH(2), rb.RES_FH(3), rb.RES_FH(4), rb.RES_FH(5));
    log.writef("(5X,5F8.3)", rb.RES_FH(6), rb.RES_FH(7), rb.RES_FH(8), rb.RES_FH(9), rb.RES_FH(10));
}

// A path whose name part is "*", or whose extension is ".*", names the list in FILELIST.TMP.
static bool names_a_file_list(const FText<256>& name, const FText<10>& ext) {
    return name == "*" || ext.view() == std::string_view(".*        ");
}

// The folder that prefixes every listed name: the wildcard path's drive and directory.
static std::string list_folder(const FText<2>& drive, const FText<256>& dir) {
    FText<256> folder;
    folder = std::string(drive.view()) + std::string(dir.trimmed());
    return std::string(folder.trimmed());
}

// One input file of the run, named as the run loop names it.
struct InputName {
    std::string listed;    // its line of the file list (wildcard runs)
    std::string path;      // the input-file field without trailing blanks, as the run log shows it
    std::string name;      // as the file system sees it
    std::string given;     // as it was given, whole: a refusal names it so
    std::string unusable;  // why the name names no file; "" when it may
};

// The input named by text (the argument, or a list line after the list's folder), given
// whole; cut tells that text lost characters on its way. A name cut to the name field would
// read or write some other file, and a NUL would end it early at the system: neither is used.
static InputName name_input(std::string_view folder, std::string_view text, bool cut) {
    const std::string whole = std::string(trim_right(folder)) + std::string(trim_right(text));
    FText<256> field;
    field = whole;
    InputName in;
    in.path = std::string(field.trimmed());
    in.name = field.fs_name();
    in.given = whole.substr(std::min(whole.find_first_not_of(' '), whole.size()));
    // No file name is longer than a path: a longer text is named by its start.
    if (in.given.size() > size_t(kPathLength)) in.given = in.given.substr(0, kPathLength) + "...";
    if (cut || whole.size() > size_t(kLineLength) ||
        input_output_name(in.name, InputOutput::Out).size() > size_t(kLineLength))
        in.unusable = "name longer than the 256-character name field";
    else if (in.name.find('\0') != std::string::npos)
        in.unusable = "name holds a NUL byte, which no file name can";
    return in;
}

// The input given on the command line whole (the default without arguments).
static std::string input_argument() { return argument_count() == 0 ? std::string("INPUT.RSI") : argument_text(1); }

// The inputs of the run, decided once before anything is written: whether the argument names
// the list of FILELIST.TMP, the list's folder, and every input in the order processed, the
// names refused included. The check before the start and the run loop both take them from
// here, so the names checked are the names processed.
struct RunInputs {
    bool wildcard = false;
    std::string folder;  // the list's folder (wildcard runs)
    std::vector<InputName> inputs;
    ClashCheck check;    // what the check before the start found of each input
};
static RunInputs g_run;

// The next input of the file list; blank lines name no file and are skipped. False at the
// end of the list.
static bool next_listed_input(TextFile& list, std::string_view folder, bool argument_cut, InputName& in) {
    std::string line, whole;
    bool line_cut = false;
    do {
        if (!list.read_line(line, &line_cut, &whole)) return false;
    } while (trim_right(line).empty() && !line_cut);
    in = name_input(folder, whole, argument_cut || line_cut);
    in.listed = line;
    return true;
}

// The gyrofrequency at the satellite for one input file, from its "FCE ACTUAL" value: a
// positive one is measured and used; exactly 0 asks for the argument's value when that is
// positive; anything else (no line: -9999, or NaN) takes the model's value at the satellite.
// Nothing is kept from the file before.
static float file_gyrofrequency(float fce_actual, float argument, float model) {
    if (fce_actual > 0.0f) return fce_actual;
    if (fce_actual == 0.0f && argument > 0.0f) return argument;
    return model;
}

// Steps for one opened input file: read, prepare, coordinates, geospace, traces.
static FileOutcome process_input_file(TextFile& input, int32_t& EXIT_CODE) {
    auto& rc = RUN_CONTROL_BLOCK;
    auto& rf = RUN_FILES_BLOCK;
    auto& tb = TRACE_BLOCK;
    auto& ut = UT_TIME_BLOCK;
    auto& log = run_log();
    TextFile& output = output_file();

    // The output file name: the input name with ".OUT" appended (the run loop has checked
    // that it fits the name field; the file system may still refuse it).
    rc.OUT_FILE = current_output_name(InputOutput::Out);
    if (!output.open(rc.OUT_FILE.view(), TextFile::Mode::Replace)) {
        end_run("ZYR_NH: cannot create the output file " + rc.OUT_FILE.fs_name() + ": " + output.open_failure(),
                EXIT_CODE);
    }
    remove_earlier_outputs();

    READ_TRACEDATA(input, output);
    input.close();

    if (rc.TRACE_READ_STATUS != 0) {
        log.writef("(A,I3)", "DATA ERRORS FOUND WHILE READING THE FILE. ERROR CODE IS ", rc.TRACE_READ_STATUS);
        return read_error(output, read_status_reason(rc.TRACE_READ_STATUS), EXIT_CODE);
    }
    // Every trace read is inverted, one whose points were all left out too: it fails for want
    // of points instead of handing its place to the next.
    tb.NTRACE = tb.ITRACE;
    bool read_without_points[kMaxTraces + 1] = {};
    for (int i = 1; i <= tb.NTRACE; ++i) read_without_points[i] = tb.NPTS(i) == 0;
    if (tb.NTRACE == 0) {
        log.writef("(A)", "NO TRACE DATA FOUND.");
        // Nothing of the file was inverted, yet nothing is recorded: the status cannot tell it.
        error_line("ZYR_NH: no trace found in the input file " + RUN_CONTROL_BLOCK.INPUT_FILE.fs_name() +
                   "; nothing is inverted");
        delete_output(output);
        return FileOutcome::NextFile;
    }
    // The time is settled before the file is counted: a header that contradicts itself is the
    // file's read error, like any other.
    TIME_CORRECT(ut.YEAR, ut.MONTH, ut.DATE, ut.IDAY, ut.HOUR, ut.MIN, ut.SEC, ut.MSEC);
    DIALOG_STATUS = ut.IDAY;
    DATE_DAY(ut.YEAR, ut.MONTH, ut.DATE, ut.IDAY);
    if (DIALOG_STATUS > 0 && DIALOG_STATUS != ut.IDAY) {
        log.writef("(A)", " IDAY DISAGREE WITH DATE.");
        return read_error(output, "its day of year disagrees with its date", EXIT_CODE);
    }
    ++NUM_PLASMAGRAM;
    log.writef("(2A)", "OUTPUT FILE=", printable(rc.OUT_FILE.trimmed()));
    for (int i = 1; i <= tb.NTRACE; ++i) {
        GET_FSFM_TRACE(i);
        START_FREQ_BLOCK.FEND_CUR = START_FREQ_BLOCK.TRACE_FEND(i);
    }
    log_points_after_zero_frequency();
    auto& rb = RESONANCE_BLOCK;
    for (int n = 1; n <= 10; ++n) rb.RES_FH(n) = 0.0f;
    rb.RES_FN = rb.RES_FX = rb.RES_FZ = rb.RES_FT = rb.RES_MIN = 0.0f;
    tb.ITRACE = 1;
    PLOT_TRACE_RAWDATA();

    // Coordinates and geospace parameters of the file.
    RECALC(ut.YEAR, ut.IDAY, ut.HOUR, ut.MIN, ut.SEC, TILT_PI_BLOCK.PSI8);
    log.blank();
    log.writef("(A,I4)", "  NUM_PLASMAGRAM=", NUM_PLASMAGRAM);
    log.writef("(A)", "UT TIME: YEAR IDAY MONTH DATE   HH:MM:SS");
    log.writef("(9X,I4,2X,I3.3,4X,I2.2,3X,I2.2,2X,3(1X,I2.2))", ut.YEAR, ut.IDAY, ut.MONTH, ut.DATE, ut.HOUR,
               ut.MIN, ut.SEC);
    log.writef("(A,E22.16,F9.3,A)", "PSI8=", TILT_PI_BLOCK.PSI8, TILT_PI_BLOCK.PSI8 / TILT_PI_BLOCK.PI8 * 180.0,
               "(Degrees)");
    auto& so = SAT_ORBIT_BLOCK;
    RECALC2();
    SM_MAGLON_MAGLAT(so.SAT_SM(1), so.SAT_SM(2), so.SAT_SM(3), so.RSAT, so.SAT_MAG(1), so.SAT_MAG(2), so.SAT_MAG(3),
                     so.SAT_MLON, so.SAT_MLAT);
    CAL_MLT_SAT();

    TextFile& mfd = mfd_message_file();
    if (!mfd.open(kMfdMessageName, TextFile::Mode::Replace)) {
        end_run("ZYR_NH: cannot create MFD_MESSAGE.LOG in the current folder: " + mfd.open_failure(), EXIT_CODE);
    }
    WORK_DIR.fill(' ');
    DIALOG_STATUS = current_folder(WORK_DIR);
    // Each file's geospace step starts from a clean status, so that a failure recorded for an
    // earlier file (30, 40, 41) does not end the run here; the run's code keeps the last one.
    int32_t file_code = 0;
    GET_GEOSPACE_DATA(file_code);
    WRITE_CONFIG();
    if (file_code != 0) {
        EXIT_CODE = file_code;
        set_exit_reason(file_code, "ZYR_NH: geospace data for the input file " + rc.INPUT_FILE.fs_name() + ": " +
                                       geospace_failure());
        return FileOutcome::Return;  // files stay open until the process ends
    }
    mfd.close();
    if (!(rf.PLOT_OPTION.trimmed() == std::string_view("None"))) PLOT_GMMODEL_1();
    log_satellite_block();

    GET_FIELD_SATELLITE();
    rc.FH_SAT = file_gyrofrequency(rc.FCE_ACTUAL, gyrofrequency_argument(), rc.FCE_MODEL_SAT);
    rc.NCOEF_MAX = 10;
    rc.FCE_SCALE = rc.FH_SAT / rc.FCE_MODEL_SAT;
    rc.PROCESS_MODE = 5;
    VALLEY_BLOCK.FVM = 0.0f;
    tb.ITRACE = 0;

    // The traces: at most two are read, the loop ends at the first without points.
    const auto& pi = TILT_PI_BLOCK;
    while (true) {
        ++tb.ITRACE;
        // A later trace left without points by the first trace's start is not inverted.
        if (tb.ITRACE > tb.NTRACE || (tb.NPTS(tb.ITRACE) == 0 && !read_without_points[tb.ITRACE])) break;
        if (tb.ITRACE > 1) ACTION_PROMPT_DOUBLE_CLICK();
        log.blank();
        log.writef("(A,I1)", "INVERSION STARTED FOR TRACE #", tb.ITRACE);
        rb.RES_MIN = 0.0f;
        // Trace 1 runs toward the foot in the satellite's own hemisphere; NaN counts as south.
        const bool north = so.SAT_MLAT >= 0.0f;
        if (tb.ITRACE == 1) rc.DUCT_MODE = north ? 1 : 2;
        else if (tb.ITRACE == 2) rc.DUCT_MODE = north ? 2 : 1;
        SAT_RAY_GEOMETRY.RAY_AZ = 0.0f;
        SAT_RAY_GEOMETRY.RAY_EL = 0.0f;
        RAY_COS_IN_GSM();
        CAL_DIPANGLE_SATELLITE();
        SAT_STARTING_FREQUENCY();
        if (rc.IDEBUG > 0) DODIALOG4(DIALOG_STATUS);
        auto& path = RAY_PATH_TABLE;
        path.TILT_DEG = 0.0f;
        path.TILT_RAD = double(path.TILT_DEG) / 180.0 * pi.PI8;
        rc.RI_SAT = float(pi.HALF_PI8 - std::fabs(path.TILT_RAD));
        rc.RI_SAT_DEG = float(double(rc.RI_SAT) / pi.PI8 * 180.0);
        SETUP_TRACEDATA(tb.ITRACE);
        if (rc.DUCT_MODE == 0) FHRI_RAY_PATH();
        else FHRI_FIELD_LINE();
        PLOT_KPATH();
        log_geometry_block();
        RESONANCE();
        log_resonance_block();
        if (tb.ITRACE == 1) PLOT_TRACE_RAWDATA();
        // A later trace's valley starts from the first trace's profile: after a failed first
        // trace the inversion returns at once, with that trace's code.
        const bool first_failed = tb.ITRACE > 1 && rc.INVERSION_ERR > 0;
        INVERT();
        if (rc.INVERSION_ERR != 0) {
            EXIT_CODE = 39 + tb.ITRACE;  // 40, 41 (42 never occurs)
            const std::string code = " (INVERSION_ERR=" + std::to_string(rc.INVERSION_ERR) + ")";
            const std::string trace = "trace #" + std::to_string(tb.ITRACE) + " of the input file " + rc.INPUT_FILE.fs_name();
            set_exit_reason(EXIT_CODE, first_failed ? "ZYR_NH: " + trace +
                                                          " was not inverted: its valley starts from the profile of "
                                                          "trace #1, and the inversion of trace #1 failed" + code
                                                    : "ZYR_NH: the inversion of " + trace + " failed" + code);
        }
        if (!(rf.PLOT_OPTION.trimmed() == std::string_view("None"))) ARRANGE_WINDOWS_IN_TILES();
        // A trace without points has failed and has no rows; with no points it would read as
        // the closing call.
        if (tb.NPTS(tb.ITRACE) > 0) WRITE_PROFILE_DATA();
        if (rc.INVERSION_ERR == 0) {
            log.blank();
            log.writef("(A,I1)", "INVERSION COMPLETED FOR TRACE #", tb.ITRACE);
        } else {
            log.writef("(A,I1)", "INVERSION FAILED FOR TRACE #", tb.ITRACE);
            log.writef("(A,I2)", "INVERSION_ERR=", rc.INVERSION_ERR);
        }
    }
    WRITE_PROFILE_DATA();  // the closing call: NPTS(ITRACE) is 0
    log.blank();
    log.writef("(A)", "INVERSION COMPLTED FOR ALL TRACES");
    return FileOutcome::NextFile;
}

// From the command-line step to the end of the run loop.
static void run_from_command_line(int32_t& EXIT_CODE) {
    auto& rc = RUN_CONTROL_BLOCK;
    auto& rf = RUN_FILES_BLOCK;
    auto& log = run_log();
    GRAPHMODE();
    DATA_SPECIFY(DIALOG_STATUS);
    DIALOG_STATUS = split_path(rc.INPUT_FILE.view(), rf.INPUT_DRIVE, rf.INPUT_DIR, rf.INPUT_NAME, rf.INPUT_EXT);
    WILDCARD_MODE = g_run.wildcard;
    if (WILDCARD_MODE) rf.INPUT_DIR = g_run.folder;
    NUM_PLASMAGRAM = 0;

    for (size_t k = 0; k < g_run.inputs.size(); ++k) {
        const InputName& in = g_run.inputs[k];
        const CheckedInput& checked = g_run.check.inputs[k];
        rc.TRACE_READ_STATUS = 0;
        rc.INVERSION_ERR = 0;
        if (WILDCARD_MODE) rf.INPUT_NAME = in.listed;
        rc.INPUT_FILE = in.path;
        log.writef("(A,I1)", "         IDEBUG=", rc.IDEBUG);
        log.writef("(2A)", " INPUT FILE=", printable(rc.INPUT_FILE.trimmed()));
        TextFile input;
        std::string refused;  // why the file is not processed
        if (!in.unusable.empty()) {
            refused = in.unusable;
        } else if (!input.open(in.name, TextFile::Mode::MustExist)) {
            refused = input.open_failure();
        } else {
            protect_input(input.stream(), input.name());
            // Only the file checked before the start is processed: one that came or changed
            // since may be a file the run writes.
            if (!checked.found) refused = "it could not be opened when the run started, so its files were not checked";
            else if (!protected_input_is(checked.dev, checked.ino))
                refused = "it is not the file found when the run started";
            else if (!checked.written_over.empty())
                refused = "it is also a file the run writes (" + checked.written_over + ")";
        }
        if (!refused.empty()) {
            input.close();
            input_not_opened(in.given, refused, EXIT_CODE);
        } else {
            const FileOutcome outcome = process_input_file(input, EXIT_CODE);
            if (outcome == FileOutcome::Return) return;
        }
        forget_protected_input();
        if (WILDCARD_MODE && NUM_PLASMAGRAM > 1) ACTION_PROMPT_DOUBLE_CLICK();
    }
    log.close();
    // The list was read whole before the start; it is done with. One that stays (another
    // user's, in a folder with the sticky bit) would run again in the next run here.
    if (WILDCARD_MODE && std::remove(kFileListName) != 0 && errno != ENOENT)
        record_file_failure(std::string("cannot remove the file list ") + kFileListName + ": " + std::strerror(errno));
    ACTION_PROMPT_DOUBLE_CLICK();
}

// Decides the run's inputs: from the argument as the name field holds it, whether it names
// the list, and the list's folder; reads FILELIST.TMP whole. False, with the system's reason,
// when the list cannot be opened: such a run has nothing to do.
static bool read_run_inputs(RunInputs& run, std::string& why) {
    FText<256> path;
    path = input_argument();
    const bool cut = trim_right(argument_text(1)).size() > size_t(kLineLength);
    FText<2> drive;
    FText<256> dir, name;
    FText<10> ext;
    split_path(path.view(), drive, dir, name, ext);
    run = RunInputs();
    run.wildcard = names_a_file_list(name, ext);
    if (!run.wildcard) {
        run.inputs.push_back(name_input("", input_argument(), cut));
        return true;
    }
    TextFile list;
    if (!list.open(kFileListName, TextFile::Mode::MustExist)) {
        why = list.open_failure();
        return false;
    }
    run.folder = list_folder(drive, dir);
    InputName in;
    while (next_listed_input(list, run.folder, cut, in)) run.inputs.push_back(in);
    return true;
}

void ZYR_NH(int32_t& EXIT_CODE) {
    g_exit_code = &EXIT_CODE;
    auto& pi = TILT_PI_BLOCK;
    RUN_CONTROL_BLOCK.IDEBUG = 1;
    pi.PI8 = 3.141592653589793;
    pi.HALF_PI8 = pi.PI8 * 0.5;
    pi.DEG2RAD8 = pi.PI8 / 180.0;
    std::string folder, why;
    switch (lock_current_folder(folder, why)) {
    case FolderLock::Taken: break;
    case FolderLock::HeldElsewhere:
        error_line("ZYR_NH: another run is using the folder " + folder +
                   "; its session files would be mixed, so this run does not start");
        process_exit(kPlatformFailureStatus);
    case FolderLock::Failed:
        // Without the lock another run could mix its session files with this run's.
        error_line("ZYR_NH: cannot lock the folder " + folder + ": " + why + "; the run does not start");
        process_exit(kPlatformFailureStatus);
    case FolderLock::Unsupported:
        error_line("ZYR_NH: cannot lock the folder " + folder + ": " + why + "; the run goes on without the lock");
        break;
    }
    // The refusals before the start come before the run log is replaced: a run that does not
    // start changes nothing.
    if (!read_run_inputs(g_run, why)) {
        error_line(std::string("ZYR_NH: cannot open ") + kFileListName + " in the current folder: " + why);
        process_exit(kPlatformFailureStatus);
    }
    std::vector<std::string> names;
    names.reserve(g_run.inputs.size());
    for (const InputName& in : g_run.inputs) names.push_back(in.unusable.empty() ? in.name : std::string());
    // The 8th argument as the geospace step takes it.
    const std::string geospace = argument_count() >= 8 ? std::string(trim_blanks(argument_text(8))) : std::string();
    g_run.check = clash_before_the_start(names, g_run.wildcard, geospace);
    if (!g_run.check.stop.empty()) {
        error_line(g_run.check.stop);
        process_exit(kPlatformFailureStatus);
    }
    if (!run_log().open(kRunLogName, TextFile::Mode::Replace)) {
        error_line("ZYR_NH: cannot create the run log ZYR_INVERSION.LOG in the current folder: " +
                   run_log().open_failure());
        process_exit(kPlatformFailureStatus);
    }
    run_from_command_line(EXIT_CODE);
}

void RESTART_RUN() {
    static int32_t spare = 0;
    run_from_command_line(g_exit_code ? *g_exit_code : spare);
}

}  // namespace zyr
