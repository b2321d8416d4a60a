// The geospace step of one input file: data files, Dst, shifted IMF and solar wind, the status
// table and the report in "MFD_MESSAGE.LOG".
#include "geospace/geospace.h"

#include <cmath>

#include "common/blocks_run.h"
#include "common/textfile.h"
#include "geospace/ace_readers.h"
#include "geospace/dst.h"
#include "geospace/file_discovery.h"
#include "geospace/time_shift.h"
#include "platform/platform.h"
#include "run/run_log.h"

namespace zyr {

namespace {

struct StatusEntry {
    int32_t exit_code;  // -1: leave the exit code as it is
    const char* message;
};

// Status -1 .. -52 in order.
const StatusEntry kStatusTable[52] = {
    {-1, "MUST SELECT 3 FILES: DST/IMF/SOLAR WIND DATA."},  // -1
    {8, "NO DST DATA FILE."},  // -2
    {4, "NO IMF DATA FILE."},  // -3
    {2, "NO SOLAR WIND PLASMA DATA FILE."},  // -4
    {12, "NO DST AND IMF DATA FILES."},  // -5
    {10, "NO DST AND SOLAR WIND DATA FILES."},  // -6
    {6, "NO IMF AND SOLAR WIND DATA FILES."},  // -7
    {14, "ALL REQUIRED FILES MISSING."},  // -8
    {19, "FAIL TO OPEN DATA FILE."},  // -9
    {19, "INVALID FILE SELECTED. CHECK SELECTED FILES."},  // -10
    {8, "CANNOT OPEN DST DATA FILE."},  // -11
    {8, "ERROR IN READING THE DST DATA. CHECK THE FILE."},  // -12
    {8, "INCORRECT YEAR AND/OR MONTH OF THE DST DATA."},  // -13
    {8, "CANNOT GET VALID DST VALUE FROM THE DST DATA FILE."},  // -14
    {2, "SATELLITE WAS IN DOWNSTREAM OF SOLAR WIND. CHECK WIND OR ACE POSITION."},  // -15
    {4, "NO ENOUGH TIME COVERAGE OF IMF DATA."},  // -16
    {2, "NO ENOUGH TIME COVERAGE OF SOLAR WIND DATA."},  // -17
    {4, "ERROR IN READING IMF DATA. CHECK THE IMF DATA FILE"},  // -18
    {2, "ERROR IN READING SOLAR WIND DATA. CHECK THE DATA FILE."},  // -19
    {4, "IMF BY MAY NOT BE VALID. CHECK THE IMF DATA FILE."},  // -20
    {4, "IMF BZ MAY NOT BE VALID. CHECK THE IMF DATA FILE."},  // -21
    {2, "DYNAMIC PRESSURE MAY NOT BE VALID. CHECK THE SOLAR WIND DATA FILE."},  // -22
    {4, "CANNOT OPEN IMF DATA FILE."},  // -23
    {2, "CANNOT OPEN SOLAR WIND DATA FILE."},  // -24
    {4, "Header information incorrect in IMF data file."},  // -25
    {2, "Header information incorrect in solar wind data file."},  // -26
    {4, "CANNOT FIND SATELLITE NAME IN IMF DATA FILE."},  // -27
    {2, "CANNOT FIND SATELLITE NAME IN SWE DATA FILE."},  // -28
    {4, "NO 1-HOUR BACK DATA FOR IMF."},  // -29
    {2, "NO 1-hour BACK DATA FOR SOLAR WIND."},  // -30
    {4, "TIME SHIFTED IMF NOT FOUND BECAUSE OF INCORRECTLY SHIFTED TIME."},  // -31
    {4, "TIME SHIFTED IMF NOT FOUND BECAUSE OF INCORRECT DAY OF THE YEAR."},  // -32
    {2, "TIME SHIFTED SWE NOT FOUND BECAUSE OF INCORRECTLY SHIFTED TIME."},  // -33
    {2, "TIME SHIFTED SWE NOT FOUND BECAUSE OF INCORRECTLY SHIFTED TIME."},  // -34
    {16, "G2 OUT OF RANGE (0<=G2<=10). CHOOSE ANOTHER MAGNETIC FIELD MODEL"},  // -35
    {4, "FAIL TO OPEN CDF FILE FOR IMF DATA. NO SUCH FILE OR FILE CORRUPTED"},  // -36
    {4, "FAIL TO READ CDF FILE FOR IMF DATA."},  // -37
    {4, "INCORRECT YEAR OR DATE OF CDF FILE FOR IMF DATA."},  // -38
    {2, "FAIL TO OPEN CDF FILE FOR SWE DATA. NO SUCH FILE OR FILE CORRUPTED"},  // -39
    {2, "FAIL TO READ CDF FILE FOR SWE DATA"},  // -40
    {2, "INCORRECT YEAR OR DATE OF CDF FILE FOR SWE DATA"},  // -41
    {17, "SHIFTED TIME IS TOO LONG AGO"},  // -42
    {17, "SHIFTED TIME IS IN A LARGE DATA GAP LARGER THAN 5 MINUTES"},  // -43
    {17, "TIME SHIFTED BACK TO PREVIOUS DAY BUT LESS THAN 1-HOUR BACKWARD IMF DATA FROM SHIFTED TIME"},  // -44
    {19, "UNEXPECTED ERROR CODE"},  // -45
    {17, "TIME SHIFTED BACK TO PREVIOUS DAY BUT LESS THAN 1-HOUR BACKWARD SWE DATA FROM SHIFTED TIME"},  // -46
    {17, "END TIME OF PREVIOUS DAY SWE DATA MORE THAN 5 MINUTEE AWAY FROM START TME OF CURRENT DAY SWE DATA"},  // -47
    {17, "MORE THAN 5-MINUTE DATA GAP BEFORE SHIFTED TIME IN IMF DATA"},  // -48
    {17, "MORE THAN 5-MINUTE DATA GAP BEFORE SHIFTED TIME IN SWE DATA"},  // -49
    {17, "Shifted Time located in IMF Data Gap of 5 min or Above"},  // -50
    {17, "Shifted Time located in SWE Data Gap of 5 min or Above"},  // -51
    {17, "Problem locating shifted time, search index is zero"},  // -52
};

// Kept until the next call, for the run's message on standard error.
std::string g_failure;

// A reader's failure: the table's line in the run log, and the table's exit code with its
// text as the reason (a status without a code leaves both, as the table does).
void record_status(int32_t status, FText<120>& message, int32_t& exit_code) {
    int32_t code = -1;
    GET_GEOSPACE_ERROR_MESSAGE(status, message, code);
    LOG_ERROR_MESSAGE(message.view());
    if (code < 0) return;
    exit_code = code;
    g_failure = std::string(message.trimmed());
    // The data file that could not be opened is named: when none was found, the pattern
    // looked for (for the previous day, each one); a name that is no data file, as the one
    // looked for.
    if (status == -36 || status == -39) {
        const std::string& file = unopened_ace_file();
        const std::string previous = previous_day_patterns(file);
        if (file.empty()) g_failure += " (looked for " + ace_pattern(status == -36) + ")";
        else if (!previous.empty()) g_failure += " (looked for " + previous + ")";
        else if (!file_exists(file)) g_failure += " (looked for " + file + ")";
        else g_failure += " (" + file + ")";
    }
}

// Integer part of a value for an I field; values no integer can hold print as asterisks anyway.
int truncated(float v) {
    if (!(std::fabs(v) < 2.0e9f)) return v < 0.0f ? -2000000000 : 2000000000;
    return static_cast<int>(v);
}

}  // namespace

const std::string& geospace_failure() { return g_failure; }

// Reads the status; sets message and exit code from the table.
void GET_GEOSPACE_ERROR_MESSAGE(int32_t status, FText<120>& message, int32_t& exit_code) {
    if (status < -52 || status > -1) return;
    const StatusEntry& e = kStatusTable[-status - 1];
    message = e.message;
    if (e.exit_code >= 0) exit_code = e.exit_code;
}

// Reads UT_TIME_BLOCK; writes one block into "MFD_MESSAGE.LOG".
void WRITE_INFO(int32_t SHIFT_DOY, float& T_SHIFT, const Vec<float, 10>& MODEL_PARAMS) {
    const auto& ut = UT_TIME_BLOCK;
    TextFile& f = mfd_message_file();
    if (SHIFT_DOY == 0) {
        f.writef("(/,A)", " --- Messages in getting Dst, IMF and SW parameters ---------------");
        f.writef("(A)", " Date and time of the ZYR observation:");
        f.writef("(3X,A6,2(I2,A1),I4)", "Date: ", ut.MONTH, "/", ut.DATE, "/", ut.YEAR);
        f.writef("(3X,A18,I3,A7,2(I2,A1),I2,A1,I3)", "Day of the year = ", ut.IDAY, ", UT = ", ut.HOUR,
                 ":", ut.MIN, ":", ut.SEC, ".", ut.MSEC);
        f.writef("(/,3X,A,I4)", "Dst = ", truncated(MODEL_PARAMS(2)));
        return;
    }
    f.writef("(3X,A,F8.4)", "IMF By = ", MODEL_PARAMS(3));
    f.writef("(3X,A,F8.4)", "IMF Bz = ", MODEL_PARAMS(4));
    f.writef("(3X,A,F9.4,/)", "Dynamic pressure = ", MODEL_PARAMS(1));
    f.writef("(3X,A,F9.4,/)", "Parameter G1 = ", MODEL_PARAMS(5));
    f.writef("(3X,A,F9.4,/)", "Parameter G2 = ", MODEL_PARAMS(6));
    if (T_SHIFT < 0.0f) T_SHIFT = T_SHIFT + 86400.0f;
    const int h = truncated(T_SHIFT / 3600.0f);
    const int m = truncated((T_SHIFT - float(3600 * h)) / 60.0f);
    const float s = T_SHIFT - float(3600 * h) - float(60 * m);
    f.writef("(1X,A)", "Backward shifted date and time with solar wind transit time considered:");
    f.writef("(3X,A18,I3,A7,2(I2,A1),F6.3)", "Day of the year = ", SHIFT_DOY, ", UT = ", h, ":", m, ":", s);
    f.writef("(A,/)", " ------------------------------------------------------------------");
}

// Reads UT_TIME_BLOCK, FIELD_MODEL, GEOSPACE_DIR; sets the data file names, MODEL_PARAMS and the
// exit code; logs "ERROR: " lines in the run log.
void GET_GEOSPACE_DATA(int32_t& exit_code) {
    const auto& ut = UT_TIME_BLOCK;
    auto& rf = RUN_FILES_BLOCK;
    auto& mp = RUN_CONTROL_BLOCK.MODEL_PARAMS;
    // Kept from call to call as the shifted time of the last search.
    static float T_SHIFT = 0.0f;
    static FText<120> message;

    g_failure.clear();
    GET_DEFAULT_FNAMES(exit_code);
    if (exit_code != 0) {
        g_failure = discovery_failure();
        return;
    }

    LOG_ERROR_MESSAGE("Reading Kp index not implemented");

    int32_t status = 0;
    HOURLYDST(ut.YEAR, ut.MONTH, ut.DATE, ut.HOUR, mp(2), rf.DST_FILE, status);
    if (status < 0) record_status(status, message, exit_code);

    const float t_ut = float(3600 * ut.HOUR + 60 * ut.MIN + ut.SEC) + float(ut.MSEC) / 1000.0f;
    int32_t shift_doy = 0;
    IMFSW(ut.YEAR, ut.IDAY, t_ut, mp(3), mp(4), mp(1), mp(5), mp(6), rf.FIELD_MODEL, rf.IMF_FILE,
          rf.SW_FILE, status, shift_doy, T_SHIFT);
    if (status < 0) record_status(status, message, exit_code);

    shift_doy = 0;
    WRITE_INFO(shift_doy, T_SHIFT, mp);
}

}  // namespace zyr
