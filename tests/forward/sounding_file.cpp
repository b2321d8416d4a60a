// The satellite as the program will see it, the trace file written from a simulation, and
// the profile rows read back from the program's output file.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "common/blocks_run.h"
#include "field/recalc.h"
#include "field/rotations.h"
#include "field/sat_frame.h"
#include "forward/forward_model.h"

namespace zyr::sim {

namespace {

// Earth radius in km; positions are written to the records in km and divided by this when read
// back, so the block holds Earth radii.
constexpr float kKmPerRe = 6371.2f;

// Formats one number by a printf pattern into a 64-byte buffer; snprintf cuts any longer result to
// 63 characters.
std::string format(const char* fmt, double a) {
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, a);
    return buf;
}

// Day number from the days before the month plus the day, with one more after February in leap
// years: 2005-03-15 gives 59 + 15 = 74, 2004-03-15 gives 75. The month must be 1..12.
int day_of_year(int y, int m, int d) {
    static const int before[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return before[m - 1] + d + (leap && m > 2 ? 1 : 0);
}

}  // namespace

Satellite place_satellite(const Observation& obs) {
    Satellite sat;
    sat.obs = obs;
    sat.day_of_year = day_of_year(obs.year, obs.month, obs.day);
    // The block's pi constants are filled before RECALC and the rotations below run.
    TILT_PI_BLOCK.PI8 = 3.141592653589793;
    TILT_PI_BLOCK.HALF_PI8 = TILT_PI_BLOCK.PI8 * 0.5;
    TILT_PI_BLOCK.DEG2RAD8 = TILT_PI_BLOCK.PI8 / 180.0;
    // The observation time fixes the rotations; sat.psi is passed here and later given to the
    // image-dipole field.
    RECALC(obs.year, sat.day_of_year, obs.hour, obs.minute, obs.second, sat.psi);

    // The wanted SM position, into GEI through the program's rotations of that time.
    const double lat = obs.mlat_deg * M_PI / 180.0, lon = obs.mlon_deg * M_PI / 180.0;
    // Spherical to Cartesian with mlat measured from the SM equator: x = r cos(lat) cos(lon), z =
    // r sin(lat).
    float sm[3] = {float(obs.r * std::cos(lat) * std::cos(lon)), float(obs.r * std::cos(lat) * std::sin(lon)),
                   float(obs.r * std::sin(lat))};
    float gsm[3], gei[3];
    SMGSM(sm[0], sm[1], sm[2], gsm[0], gsm[1], gsm[2], 1);
    // Flag 1 takes SM to GSM; flag -1 runs GEIGSM the other way, from GSM to GEI.
    GEIGSM(gei[0], gei[1], gei[2], gsm[0], gsm[1], gsm[2], -1);

    // The satellite's Z axis: perpendicular to its position, in the plane of the GEI Z axis.
    const double rg = std::sqrt(double(gei[0]) * gei[0] + double(gei[1]) * gei[1] + double(gei[2]) * gei[2]);
    double z[3] = {0.0, 0.0, 1.0};
    // zr is the GEI Z unit vector's component along the unit position; the loop removes that part
    // and sums the squared remainder so it can be normalised.
    const double zr = gei[2] / rg;
    double zn = 0.0;
    for (int i = 0; i < 3; ++i) z[i] -= zr * gei[i] / rg, zn += z[i] * z[i];
    for (double& v : z) v /= std::sqrt(zn);

    // Records as written; the program's own values are those read back from them.
    std::vector<std::string> gei_txt, z_txt;
    SatOrbitBlock& O = SAT_ORBIT_BLOCK;
    for (int i = 0; i < 3; ++i) {
        // The position is written in km as "%9.3f" and read back from those 9 characters, so the
        // block holds it rounded to 0.001 km, as the program would after reading the file.
        gei_txt.push_back(format("%9.3f", double(gei[i]) * kKmPerRe) + "    0.000");
        O.SAT_GEI(i + 1) = std::strtof(gei_txt.back().substr(0, 9).c_str(), nullptr) / kKmPerRe;
        z_txt.push_back(format("%12.9f", z[i]));
        // The Z axis is read back from its 9-decimal text for the same reason.
        O.SATZ_GEI(i + 1) = std::strtof(z_txt.back().c_str(), nullptr);
    }
    // SAT_GSM, SAT_SM and RSAT are taken from the block after RECALC2 has run on the read-back GEI
    // values.
    RECALC2();
    for (int i = 0; i < 3; ++i) sat.gsm[i] = double(O.SAT_GSM(i + 1));
    // A satellite exactly on the SM equator counts as north.
    sat.north = O.SAT_SM(3) >= 0.0f;

    float geo[3];
    GEIGEO(O.SAT_GEI(1), O.SAT_GEI(2), O.SAT_GEI(3), geo[0], geo[1], geo[2], 1);
    // atan2 gives -180..180 degrees; adding 360 and taking fmod maps it to 0..360, so -90 becomes
    // 270.
    const double glon = std::fmod(std::atan2(geo[1], geo[0]) * 180.0 / M_PI + 360.0, 360.0);
    const double glat = std::asin(geo[2] / O.RSAT) * 180.0 / M_PI;
    float zg[3], zs[3];
    GEIGSM(O.SATZ_GEI(1), O.SATZ_GEI(2), O.SATZ_GEI(3), zg[0], zg[1], zg[2], 1);
    // The Z axis in GSM and SM, for the header only.
    SMGSM(zs[0], zs[1], zs[2], zg[0], zg[1], zg[2], -1);

    char line[64];
    // The trailing field is always written as 0.
    std::snprintf(line, sizeof line, "%4d %2d %2d  %3d  %2d %2d %2d %3d", obs.year, obs.month, obs.day,
                  sat.day_of_year, obs.hour, obs.minute, obs.second, 0);
    auto& h = sat.header;
    h.push_back(line);
    h.push_back(format("%12.6f", kKmPerRe));
    h.push_back(format("%9.3f", double(O.RSAT) * kKmPerRe) + "    0.000");
    for (auto& t : gei_txt) h.push_back(t);
    for (int i = 1; i <= 3; ++i) h.push_back(format("%9.3f", double(O.SAT_GSM(i)) * kKmPerRe) + "    0.000");
    for (int i = 1; i <= 3; ++i) h.push_back(format("%9.3f", double(O.SAT_SM(i)) * kKmPerRe) + "    0.000");
    h.push_back(format("%9.3f", glon));
    h.push_back(format("%9.3f", glat));
    for (auto& t : z_txt) h.push_back(t);
    for (float v : zg) h.push_back(format("%12.9f", v));
    for (float v : zs) h.push_back(format("%12.9f", v));

    const P3 b = ImageDipoleField{sat.psi, true}.field(sat.gsm);
    // Electron gyrofrequency in kHz at 0.028 kHz per nT of field strength: |B| = 100 nT gives 2.8
    // kHz.
    sat.fce_model = 0.028 * std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
    return sat;
}

// Each trace is written as fixed-width frequency and range pairs, closed by a 1-based END OF TRACE
// line. The FCE ACTUAL line appears only for a positive value. Range needs at least as many
// entries as f.
std::string trace_file(const Satellite& sat, const std::vector<Trace>& traces, double fce_actual) {
    std::string s = "* Simulated sounding of a known density profile\n";
    for (auto& h : sat.header) s += h + "\n";
    for (size_t t = 0; t < traces.size(); ++t) {
        for (size_t i = 0; i < traces[t].f.size(); ++i) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%9.4f%9.6f\n", traces[t].f[i], traces[t].range[i]);
            s += buf;
        }
        s += "* END OF TRACE " + std::to_string(t + 1) + "\n";
    }
    s += "* TRACES END\n";
    if (fce_actual > 0.0) s += "FCE ACTUAL: " + format("%10.6f", fce_actual) + "\n";
    s += "* SESSION END\n";
    return s;
}

std::vector<Row> profile_rows(const std::vector<std::string>& out, int n) {
    std::vector<Row> rows;
    const std::string start = "* PROFILE START " + std::to_string(n);
    const std::string end = "* PROFILE END " + std::to_string(n);
    size_t i = 0;
    while (i < out.size() && out[i].compare(0, start.size(), start) != 0) ++i;
    // The START line and the line after it are skipped. When no START line is found, i passes the
    // end and no rows come back. Lines shorter than 115 characters are skipped. Each row takes
    // columns 0-7 and 106-114.
    for (i += 2; i < out.size() && out[i].compare(0, end.size(), end) != 0; ++i) {
        if (out[i].size() < 115) continue;
        rows.push_back({std::atof(out[i].substr(0, 8).c_str()), std::atof(out[i].substr(106, 9).c_str())});
    }
    return rows;
}

}  // namespace zyr::sim
