// Placeholder bodies: every operation fails until the reader lands.
#include "cdf/cdf.h"

namespace zyr::cdf {

// Each operation clears its outputs (id to nullptr, text emptied, value to 0, info to defaults)
// and returns a negative status, so callers take their failure paths: the fuzz target stops at
// CDF_open_memory and the benchmark skips.
long CDF_open(std::string_view, CdfId& id) { id = nullptr; return CDF_NO_SUCH_FILE; }
long CDF_open_memory(const void*, size_t, CdfId& id) { id = nullptr; return CDF_NOT_A_CDF; }
long CDF_close(CdfId& id) { id = nullptr; return CDF_BAD_ID; }
long CDF_get_attr_num(CdfId, std::string_view) { return CDF_BAD_ID; }
long CDF_get_attr_gentry(CdfId, long, long, FText<100>& text) { text = ""; return CDF_BAD_ID; }
long CDF_get_var_num(CdfId, std::string_view) { return CDF_BAD_ID; }
long CDF_get_var_value(CdfId, long, long, long, double& value) { value = 0; return CDF_BAD_ID; }
long CDF_get_var_value(CdfId, long, long, long, float& value) { value = 0; return CDF_BAD_ID; }
long CDF_get_num_vars(CdfId) { return CDF_BAD_ID; }
long CDF_inquire_var(CdfId, long, CdfVarInfo& info) { info = CdfVarInfo(); return CDF_BAD_ID; }
void EPOCH_breakdown(double, long& year, long& month, long& day, long& hour, long& minute,
                     long& second, long& msec) {
    // All fields are set to 0, the same result the header gives for a negative, non-finite or
    // out-of-range epoch.
    year = month = day = hour = minute = second = msec = 0;
}

}  // namespace zyr::cdf
