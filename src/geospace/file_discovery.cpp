// Geospace data files of the observation date, the previous day's file names and the day of year.
#include "geospace/file_discovery.h"

#include <string>

#include "common/blocks_run.h"
#include "common/fformat.h"
#include "platform/platform.h"

namespace zyr {

namespace {

// Text without trailing blanks, as a string.
std::string trim(std::string_view s) { return std::string(trim_right(s)); }

// A name as the file system gets it: without its leading blanks too.
std::string fs(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    return std::string(s);
}

// The last match of a directory search (the search returns the names in order), or "" when none;
// false when the search itself failed.
bool last_match(const std::string& pattern, std::string& found) {
    found.clear();
    DirSearch search;
    std::string name;
    DirSearch::Result r = search.first(pattern, name);
    while (r == DirSearch::Found) {
        found = name;
        r = search.next(name);
    }
    return r != DirSearch::Error;
}

// The daily ACE files' names begin with these, followed by YYYYMMDD_v<version>.cdf.
constexpr const char* kImfPrefix = "ac_h0_mfi_";
constexpr const char* kSwPrefix = "ac_h0_swe_";

// Date text YYYYMMDD, or YYYY-MM with sep.
std::string year_month(int32_t year, int32_t month, const char* sep) {
    return fmt("(I4)", year) + sep + fmt("(I2.2)", month);
}

int32_t month_length(int32_t year, int32_t month) {
    static const int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && year % 4 == 0) return 29;
    return kDays[month - 1];
}

// Kept until the next discovery, for the run's message on standard error.
std::string g_failure;
std::string g_patterns[2];  // IMF, solar wind
// The name the last previous_day_file left when it found no file, and the patterns it searched.
std::string g_previous_missing;
std::string g_previous_patterns;

}  // namespace

const std::string& discovery_failure() { return g_failure; }

const std::string& ace_pattern(bool imf) { return g_patterns[imf ? 0 : 1]; }

// Reads GEOSPACE_DIR and YEAR, MONTH, DATE; sets DST_FILE, IMF_FILE, SW_FILE and the exit code.
void GET_DEFAULT_FNAMES(int32_t& exit_code) {
    const auto& ut = UT_TIME_BLOCK;
    auto& rf = RUN_FILES_BLOCK;
    g_failure.clear();
    g_patterns[0].clear();
    g_patterns[1].clear();
    g_previous_missing.clear();
    g_previous_patterns.clear();
    const std::string root = trim(rf.GEOSPACE_DIR.view());
    const std::string dir = root + "/" + year_month(ut.YEAR, ut.MONTH, "-") + "/";
    // A folder name holding a NUL (an unset folder argument) names no folder.
    if (dir.find('\0') != std::string::npos || !folder_exists(fs(dir + "."))) {
        exit_code = 18;
        const bool given = root.find('\0') == std::string::npos && !fs(root).empty();
        g_failure = given ? "no data files: looked for the month folder " + fs(dir)
                          : "no geospace data folder is given (the 8th argument)";
        return;
    }
    const std::string date = year_month(ut.YEAR, ut.MONTH, "") + fmt("(I2.2)", ut.DATE);

    // The texts of the status table for these codes; the folder or file says where.
    struct Search { const char* prefix; PathText* file; int32_t error_code; const char* missing; };
    const Search searches[2] = {{kImfPrefix, &rf.IMF_FILE, 4, "NO IMF DATA FILE."},
                                {kSwPrefix, &rf.SW_FILE, 2, "NO SOLAR WIND PLASMA DATA FILE."}};
    for (int i = 0; i < 2; ++i) {
        const Search& s = searches[i];
        s.file->fill(' ');
        std::string found;
        g_patterns[i] = fs(dir + s.prefix + date + "_v*.cdf");
        const bool ok = last_match(g_patterns[i], found);
        if (!found.empty()) *s.file = dir + found;
        if (!ok) {
            exit_code = s.error_code;
            g_failure = std::string(s.missing) + " (the folder " + fs(dir) + " cannot be searched)";
        }
    }

    const std::string dst = dir + "Dst" + year_month(ut.YEAR, ut.MONTH, "-") + ".txt";
    if (!file_exists(fs(dst))) {
        exit_code = 8;
        g_failure = "NO DST DATA FILE. (looked for " + fs(dst) + ")";
        return;
    }
    rf.DST_FILE = dst;
}

bool is_month_folder_name(std::string_view name) {
    if (name.size() != 7 || name[4] != '-') return false;
    for (size_t i = 0; i < name.size(); ++i)
        if (i != 4 && (name[i] < '0' || name[i] > '9')) return false;
    return true;
}

bool is_data_file_name(std::string_view month, std::string_view name) {
    for (const char* prefix : {kImfPrefix, kSwPrefix})
        if (wildcard_match(std::string(prefix) + "????????_v*.cdf", name)) return true;
    return name == "Dst" + std::string(month) + ".txt";
}

// Day of year of year/month/day.
void DAYNO(int32_t year, int32_t month, int32_t day, int32_t& doy) {
    int32_t n = 30 * month + month / 2 + day - 30;
    if (month > 2) {
        n = n - 2;
        if (month > 8 && (month - 1) % 2 == 0) n = n + 1;
        if (year % 4 == 0) n = n + 1;
    }
    doy = n;
}

// Reads the date YYYYMMDD of a daily file name; writes the previous day's date into it.
void GET_FILENAME(PathText& name, int32_t& year, int32_t& doy) {
    const std::string_view v = name.view();
    const size_t slash = v.find_last_of('/');
    const size_t k = slash == std::string_view::npos ? 0 : slash + 1;  // 1-based position of "/"
    year = 0;
    doy = 0;
    // Date at positions k+11 .. k+18; anything but eight digits there is no daily file name.
    bool digits = k + 18 <= v.size();
    for (size_t i = k + 10; digits && i < k + 18; ++i) digits = v[i] >= '0' && v[i] <= '9';
    int32_t y = 0, m = 0, d = 0;
    if (digits) digits = read_fields(v.substr(k + 10, 8), "(I4,I2,I2)", y, m, d) == 0;
    if (!digits || m < 1 || m > 12 || d < 1 || d > month_length(y, m)) {
        name.fill(' ');
        return;
    }
    d = d - 1;
    if (d == 0) {
        m = m - 1;
        if (m == 0) {
            y = y - 1;
            m = 12;
        }
        d = month_length(y, m);
    }
    DAYNO(y, m, d, doy);
    year = y;
    const std::string date = fmt("(I4,2I2.2)", y, m, d);
    for (size_t i = 0; i < 8; ++i) name.c[k + 10 + i] = date[i];
}

std::string previous_day_patterns(const std::string& file) {
    return !file.empty() && file == g_previous_missing ? g_previous_patterns : std::string();
}

// Reads a daily file name; sets it to the previous day's file (see the header).
void previous_day_file(PathText& name, int32_t& year, int32_t& doy) {
    g_previous_missing.clear();
    g_previous_patterns.clear();
    GET_FILENAME(name, year, doy);
    const std::string built = name.fs_name();
    if (built.empty() || file_exists(built)) return;
    const size_t slash = built.find_last_of('/');
    if (slash == std::string::npos) return;
    const std::string file = built.substr(slash + 1);
    const std::string month_dir = built.substr(0, slash);
    const size_t up = month_dir.find_last_of('/');
    const std::string root = up == std::string::npos ? "" : month_dir.substr(0, up + 1);
    const std::string date = file.substr(10, 8);
    // The file of the previous day lies in that day's month folder: <root>/YYYY-MM/, where any
    // version of it is taken. When it is not there either, each place is named as searched: the
    // name built in the observation's month folder, unless that folder is the day's own (the
    // pattern there covers it), and the pattern in the day's own.
    const std::string folder = root + date.substr(0, 4) + "-" + date.substr(4, 2) + "/";
    const std::string pattern = folder + file.substr(0, 10) + date + "_v*.cdf";
    std::string found;
    if (last_match(pattern, found) && !found.empty()) {
        name = folder + found;
        return;
    }
    g_previous_patterns = (folder == month_dir + "/" ? "" : built + " and ") + pattern;
    g_previous_missing = built;
}

}  // namespace zyr
