// Daily ACE magnetometer and solar-wind files through the CDF reader, appended to the series.
#include "geospace/ace_readers.h"

#include <cmath>

#include "cdf/cdf.h"
#include "geospace/file_discovery.h"

namespace zyr {

namespace {

std::string g_unopened;

// Most records read from one file.
constexpr long kMaxRecords = 12000;

// Date and time of an EPOCH value; year 0 for an EPOCH of 0.
struct RecordTime {
    long year, month, day, hour, minute, second, msec;
};

RecordTime breakdown(double epoch) {
    RecordTime t{};
    cdf::EPOCH_breakdown(epoch, t.year, t.month, t.day, t.hour, t.minute, t.second, t.msec);
    return t;
}

// Whole seconds of the record's day (the milliseconds are not used).
float seconds_of_day(const RecordTime& t) { return float(3600 * t.hour + 60 * t.minute + t.second); }

// Closes the file when the reader leaves, whatever the path.
struct CdfCloser {
    cdf::CdfId& id;
    ~CdfCloser() {
        if (id) cdf::CDF_close(id);
    }
};

}  // namespace

const std::string& unopened_ace_file() { return g_unopened; }

// Reads the MFI file; appends By, Bz and time to the series; sets status on failure.
void READ_CDF_MFI(int32_t year, int32_t doy, const PathText& file, ImfSeries& s, int32_t& status) {
    cdf::CdfId id = nullptr;
    if (cdf::CDF_open(file.fs_name(), id) != cdf::CDF_OK) {
        g_unopened = file.fs_name();
        status = -36;
        return;
    }
    CdfCloser closer{id};
    const long title = cdf::CDF_get_attr_num(id, "TITLE");
    FText<100> text;
    if (title < 1 || cdf::CDF_get_attr_gentry(id, title, 1, text) != cdf::CDF_OK) {
        status = -37;
        return;
    }
    const long epoch_var = cdf::CDF_get_var_num(id, "Epoch");
    if (epoch_var <= 0) {
        status = -37;
        return;
    }
    const long b_var = cdf::CDF_get_var_num(id, text.view().substr(0, 3) == "ACE" ? "BGSM" : "BGSMc");
    if (b_var <= 0) {
        status = -37;
        return;
    }
    for (long r = 1; r <= kMaxRecords; ++r) {
        double epoch = 0.0;
        if (cdf::CDF_get_var_value(id, epoch_var, r, 1, epoch) != cdf::CDF_OK) {
            if (r <= 2) status = -37;  // a file needs two records for an interval
            return;
        }
        const RecordTime t = breakdown(epoch);
        if (t.year == 0) return;
        float b[3];
        for (int k = 0; k < 3; ++k) {
            if (cdf::CDF_get_var_value(id, b_var, r, k + 1, b[k]) != cdf::CDF_OK) {
                status = -37;
                return;
            }
        }
        int32_t rdoy = 0;
        DAYNO(int32_t(t.year), int32_t(t.month), int32_t(t.day), rdoy);
        if (s.N_IMF < kSeriesSlots) s.IMF_DOY(s.N_IMF + 1) = rdoy;
        if (t.year != year || rdoy != doy) {
            status = -38;
            return;
        }
        if (std::fabs(b[1]) < 200.0f && std::fabs(b[2]) < 200.0f) {
            // More records than the series holds: the file cannot be used.
            if (s.N_IMF >= kSeriesSlots) {
                status = -37;
                return;
            }
            s.N_IMF = s.N_IMF + 1;
            s.IMF_T(s.N_IMF) = seconds_of_day(t);
            s.IMF_BY(s.N_IMF) = b[1];
            s.IMF_BZ(s.N_IMF) = b[2];
        }
    }
}

// Reads the SWE file; appends time, spacecraft X, velocity and Pdyn; sets status on failure.
void READ_CDF_SWE(int32_t year, int32_t doy, const PathText& file, SwSeries& s, int32_t& status) {
    cdf::CdfId id = nullptr;
    if (cdf::CDF_open(file.fs_name(), id) != cdf::CDF_OK) {
        g_unopened = file.fs_name();
        status = -39;
        return;
    }
    CdfCloser closer{id};
    const long title = cdf::CDF_get_attr_num(id, "TITLE");
    FText<100> text;
    if (title < 1 || cdf::CDF_get_attr_gentry(id, title, 1, text) != cdf::CDF_OK) {
        status = -40;
        return;
    }
    const long epoch_var = cdf::CDF_get_var_num(id, "Epoch");
    const long np_var = cdf::CDF_get_var_num(id, "Np");
    const long v_var = cdf::CDF_get_var_num(id, "V_GSM");
    const long pos_var = cdf::CDF_get_var_num(id, "SC_pos_GSM");
    if (epoch_var <= 0 || np_var <= 0 || v_var <= 0 || pos_var <= 0) {
        status = -40;
        return;
    }
    for (long r = 1; r <= kMaxRecords; ++r) {
        double epoch = 0.0;
        if (cdf::CDF_get_var_value(id, epoch_var, r, 1, epoch) != cdf::CDF_OK) {
            if (r == 1) status = -40;
            return;
        }
        const RecordTime t = breakdown(epoch);
        if (t.year == 0) return;
        float np = 0.0f, v[3], pos[3];
        bool ok = cdf::CDF_get_var_value(id, np_var, r, 1, np) == cdf::CDF_OK;
        for (int k = 0; ok && k < 3; ++k) {
            ok = cdf::CDF_get_var_value(id, v_var, r, k + 1, v[k]) == cdf::CDF_OK &&
                 cdf::CDF_get_var_value(id, pos_var, r, k + 1, pos[k]) == cdf::CDF_OK;
        }
        if (!ok) {
            status = -40;
            return;
        }
        int32_t rdoy = 0;
        DAYNO(int32_t(t.year), int32_t(t.month), int32_t(t.day), rdoy);
        if (s.N_SW < kSeriesSlots) s.SW_DOY(s.N_SW + 1) = rdoy;
        if (t.year != year || rdoy != doy) {
            status = -41;
            return;
        }
        if (std::fabs(np) < 1000.0f && std::fabs(v[0]) < 100000.0f && std::fabs(v[1]) < 100000.0f &&
            std::fabs(v[2]) < 100000.0f) {
            if (s.N_SW >= kSeriesSlots) {
                status = -40;
                return;
            }
            const int32_t n = s.N_SW + 1;
            s.N_SW = n;
            s.SW_T(n) = seconds_of_day(t);
            s.SW_XSC(n) = pos[0];
            s.SW_VX(n) = v[0];
            s.SW_VY(n) = v[1];
            s.SW_VZ(n) = v[2];
            s.SW_PDYN(n) = 1.6726E-6f * np * (v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        }
    }
}

}  // namespace zyr
