// The profile writer: rows of the fitted profile along the path of the current trace, to
// the run log, the output file's inversion section, the ".PRO" file and the ".POS" file.
#include "run/profile_writer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "common/blocks_inversion.h"
#include "common/blocks_run.h"
#include "common/textfile.h"
#include "field/rotations.h"
#include "field/sat_frame.h"
#include "inversion/path_table.h"
#include "inversion/profile_model.h"
#include "run/output_names.h"

namespace zyr {

namespace {

constexpr const char* kHeader =
    "----R---  --RG--  --RL--  --XGSM---YGSM---ZGSM--  ---XSM----YSM----ZSM--  --LON.--LAT.--  --fH---  "
    "--BK---  --fN---  --Ne---";
constexpr const char* kRowLayout = "(11F8.3,3F9.3,F10.3)";
constexpr const char* kInwardPositionLayout = "(11F8.3,4F10.3)";
// Rows one profile may hold. Real profiles have a few thousand at most; without a limit a
// trace in GHz, stepped at 2 kHz, writes gigabytes to the log, output and profile files.
constexpr int kMaxProfileRows = 20000;

// Kept from the call for trace 1 to the closing call of the same input file.
bool g_section_open = false;
TextFile& profile_file() {
    static TextFile f;
    return f;
}

// Rows of the current profile, and whether one was refused for want of room.
int g_rows = 0;
bool g_cut = false;

struct Row {
    float v[15];
};

// Fills the 15 row values for distance R along the path, plasma frequency fn and density ne.
Row make_row(float r, float fn, float ne) {
    const auto& path = RAY_PATH_TABLE;
    Row row{};
    float x, y, z;
    GET_RAY_GSM(r, x, y, z);
    float xsm, ysm, zsm;
    SMGSM(xsm, ysm, zsm, x, y, z, -1);
    const float rg = std::sqrt(y * y + x * x + z * z);
    const int last = path.NFL >= 1 ? path.NFL : 1;
    const float rl = path.PATH_DIST(last) - r;
    float xm, ym, zm, lon, lat;
    SM_MAGLON_MAGLAT(xsm, ysm, zsm, rg, xm, ym, zm, lon, lat);
    float fh, ri;
    GET_FHRI(r, fh, ri);
    const float bk = float(90.0 - double(ri) * 180.0 / TILT_PI_BLOCK.PI8);
    const float vals[15] = {r, rg, rl, x, y, z, xsm, ysm, zsm, lon, lat, fh, bk, fn, ne};
    for (int i = 0; i < 15; ++i) row.v[i] = vals[i];
    return row;
}

std::string row_text(const Row& row, const char* layout) {
    const float* v = row.v;
    return fmt(layout, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], v[12], v[13],
               v[14]);
}

// Overwrites the position file with one row.
void write_position(const Row& row, const char* layout) {
    TextFile pos;
    if (!open_own_output(pos, InputOutput::Position, "position")) return;
    pos.write(row_text(row, layout));
    pos.close();
}

// True while the current profile may take another row.
bool room_for_row() {
    if (g_rows < kMaxProfileRows) return true;
    g_cut = true;
    return false;
}

// True while the current profile may take another row and keep room for its last one.
bool room_before_last_row() {
    if (g_rows < kMaxProfileRows - 1) return true;
    g_cut = true;
    return false;
}

void write_row(const Row& row) {
    ++g_rows;
    const std::string text = row_text(row, kRowLayout);
    run_log().write(text);
    output_file().write(text);
    if (profile_file().is_open()) profile_file().write(text);
}

// Density and plasma frequency of the valley at distance r, satellite side up to HALF_WIDTH1.
void valley_at(float r, float& ne, float& fn) {
    const auto& v = VALLEY_BLOCK;
    if (r <= v.HALF_WIDTH1)
        GET_VALLEY_FN_R(v.VALLEY_EXP, v.NE_FVS1, v.HALF_WIDTH1, v.NE_FVM, v.VALLEY_S0, ne, fn, r);
    else
        GET_VALLEY_FN_R(v.VALLEY_EXP, v.NE_FVS2, v.HALF_WIDTH2, v.NE_FVM, v.VALLEY_S0, ne, fn, r);
}

float model_distance(float fn) {
    const auto& pm = PROFILE_MODEL_BLOCK;
    float r = 0.0f;
    GET_FN_R(pm.NCOEF, pm.FSTART, pm.FEND, pm.RM, pm.A, fn, r);
    return r;
}

// Frequency step: 2 kHz, halved until the span holds at least 20 whole steps. A span too
// narrow for any float step ends the halving at 0, and the grids then write their end rows.
float frequency_step(float fstart, float fend) {
    float step = 2.0f;
    while (step > 0.0f && std::trunc((fend - fstart) / step) < 20.0f) step = step * 0.5f;
    return step;
}

// Rows from the satellite outward: valley rows, the start row, then the grid up to FEND.
void write_outward(float step) {
    const auto& pm = PROFILE_MODEL_BLOCK;
    const auto& v = VALLEY_BLOCK;
    float r = 0.0f;
    if (v.WIDTH != 0.0f) {
        while (true) {
            if (!room_for_row()) return;
            r = std::min(r, v.WIDTH);
            float ne, fn;
            valley_at(r, ne, fn);
            write_row(make_row(r, fn, ne));
            if (!(r < v.WIDTH)) break;
            if (r < v.HALF_WIDTH1) {
                r = r + 0.1f;
                if (r > v.HALF_WIDTH1) r = v.HALF_WIDTH1;
            } else {
                r = r + 0.1f;
            }
        }
    }
    if (pm.FSTART <= 0.0f || !room_for_row()) return;
    float fn = pm.FSTART;
    r = pm.RS;
    Row start = make_row(r, fn, fn * fn * 0.01238f);
    if (r == 0.0f && v.WIDTH == 0.0f) write_position(start, kRowLayout);
    write_row(start);
    if (!(pm.FEND > pm.FSTART)) return;  // no span to step through
    fn = 5.0f * std::trunc(pm.FSTART / 5.0f);
    bool grid_row_written = false;
    while (true) {
        bool moved;
        do {
            const float prev = fn;
            fn = fn + step;
            moved = fn > prev;
        } while (moved && fn < pm.FSTART);
        // A step below the float resolution of fN would repeat the last row, or never reach
        // FSTART, for ever: the grid goes straight to its end row.
        if (!moved && (fn < pm.FSTART || grid_row_written)) fn = pm.FEND;
        if (fn > pm.FEND) fn = pm.FEND;
        if (!room_for_row()) return;
        write_row(make_row(model_distance(fn), fn, fn * fn * 0.01238f));
        grid_row_written = true;
        if (fn == pm.FEND) break;
    }
}

// Rows from the far end of the path back to the satellite: the end row, then the grid down to
// FSTART. Only trace 1 is written inward, and its inversion clears the valley (WIDTH 0), so
// there are no valley rows to add. A cut profile still ends with its row at the satellite (the
// one the position file takes): the rows between are dropped, not that one.
void write_inward(float step) {
    const auto& pm = PROFILE_MODEL_BLOCK;
    if (!(pm.FEND > pm.FSTART) || !room_for_row()) return;
    float fn = pm.FEND;
    float r = pm.RM;
    write_row(make_row(r, fn, fn * fn * 0.01238f));
    fn = std::round(pm.FEND) + step;
    bool grid_row_written = false;
    while (true) {
        bool moved;
        do {
            const float prev = fn;
            fn = fn - step;
            moved = fn < prev;
        } while (moved && fn > pm.FEND);
        // As outward: a step that no longer moves fN goes straight to the end row.
        if (!moved && (fn > pm.FEND || grid_row_written)) fn = pm.FSTART;
        if (fn < pm.FSTART) fn = pm.FSTART;
        // Cut: straight on to the row at the satellite.
        if (fn != pm.FSTART && !room_before_last_row()) fn = pm.FSTART;
        r = model_distance(fn);
        Row row = make_row(r, fn, fn * fn * 0.01238f);
        if (r == 0.0f) write_position(row, kInwardPositionLayout);
        write_row(row);
        grid_row_written = true;
        if (fn == pm.FSTART) break;
    }
}

void closing_call() {
    if (g_section_open) output_file().write("* INVERSIONS END");
    g_section_open = false;
    output_file().write(TRACE_BLOCK.LASTLINE.trimmed());
    output_file().close();
    profile_file().close();
}

}  // namespace

// Reads the profile model, the valley, the path table and the trace counts; writes the
// rows of the current trace, or closes the inversion section on the closing call.
void WRITE_PROFILE_DATA() {
    const auto& rc = RUN_CONTROL_BLOCK;
    const auto& tb = TRACE_BLOCK;
    const auto& pm = PROFILE_MODEL_BLOCK;
    const int itrace = tb.ITRACE;
    if (itrace >= 1 && itrace <= kMaxTraces && tb.NPTS(itrace) == 0) {
        closing_call();
        return;
    }
    if (rc.INVERSION_ERR > 0) return;
    auto& log = run_log();
    TextFile& out = output_file();
    if (itrace == 1) {
        g_section_open = true;
        out.write("* INVERSIONS START (R[RE] RG[RE] RL[RE] GSMX,Y,Z[RE] SMX,Y,Z[RE] GMLON.,LAT.[DEG] FH[kHz] "
                  "BK[DEG.] FN[kHz] Ne[1/cm**3])");
        if (rc.IDEBUG > 0) {
            if (open_own_output(profile_file(), InputOutput::Profile, "profile")) {
                profile_file().writef("(2(A,F8.3))", "LSHELL=", SAT_ORBIT_BLOCK.LSHELL, " INV_LAT=",
                                      SAT_ORBIT_BLOCK.INV_LAT);
                profile_file().write(kHeader);
            }
        }
    }
    log.blank();
    log.write("ELECTRON DENSITY DISTRIBUTION:");
    log.write("R =RAY PATH FROM SATELLITE, IN RE");
    log.write("RG=GEOCENTRIC DISTANCE, IN RE");
    log.write("RL=DISTANCE ALONG FIELD LINE, OR DISTANCE FROM EARTH SURFACE, IN RE");
    log.write("XGSM,YGSM,ZGSM=COORDINATES IN GSM SYSTEM, IN RE");
    log.write("XSM,YSM,ZSM=COORDINATES IN SM SYSTEM, IN RE");
    log.write("LON. LAT.=MAGNETIC DIPOLE LONGITUDE & LATITUDE, IN DEGREES");
    log.write("fH=GYRO-FREQUENCY, IN kHz");
    log.write("BK=ANGLE BETWEEN RAY AND FIELD LINE, IN DEGREES");
    log.write("fN=PLASMA FREQUENCY OF ELECTRON, IN kHz");
    log.write("Ne=ELECTRON DENCITY, IN 1/cm^3");
    log.write(kHeader);
    std::string start = "* PROFILE START 1";
    start[16] = char('0' + itrace % 10);
    out.write(start);
    out.writef("(A,I1)", "PROCESS_MODE=", rc.PROCESS_MODE);

    const float step = pm.FEND > pm.FSTART ? frequency_step(pm.FSTART, pm.FEND) : 0.0f;
    g_rows = 0;
    g_cut = false;
    // Trace 1 of two runs back to the satellite, a later trace away from it. A single trace
    // goes outward unless it carries a valley, which the inversion clears for trace 1.
    const bool outward = tb.NTRACE == 1 ? VALLEY_BLOCK.WIDTH == 0.0f : itrace != 1;
    if (outward) write_outward(step);
    else write_inward(step);
    if (g_cut) log.writef("(A,I5,A,I1)", "PROFILE CUT AT ", kMaxProfileRows, " ROWS FOR TRACE #", itrace);

    std::string end = "* PROFILE END 1  ";
    end[14] = char('0' + itrace % 10);
    out.write(end);
}

}  // namespace zyr
