// Fuzz entry: open a CDF image from memory and read every variable (first and last records and
// one past them, every element and one past), every global entry, breaking down each value.
#include <cstddef>
#include <cstdint>

#include "cdf/cdf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zyr::cdf;
    CdfId id = nullptr;
    if (CDF_open_memory(data, size, id) != CDF_OK) return 0;
    zyr::FText<100> text;
    for (long a = 1; a <= 64; ++a)
        for (long e = 1; e <= 4; ++e)
            if (CDF_get_attr_gentry(id, a, e, text) == CDF_NO_SUCH_ATTR) a = 65;
    long n = CDF_get_num_vars(id);
    for (long v = 1; v <= n && v <= 256; ++v) {
        CdfVarInfo info;
        if (CDF_inquire_var(id, v, info) != CDF_OK) continue;
        long last = info.last_record;
        long elems = info.values_per_record < 8 ? info.values_per_record : 8;
        for (long r = 1; r <= last + 1; ++r) {
            if (r > 8 && r < last - 7) r = last - 7;
            for (long e = 1; e <= elems + 1; ++e) {
                double x;
                float f;
                if (CDF_get_var_value(id, v, r, e, x) == CDF_OK) {
                    long y, mo, d, h, mi, s, ms;
                    EPOCH_breakdown(x, y, mo, d, h, mi, s, ms);
                }
                CDF_get_var_value(id, v, r, e, f);
            }
        }
    }
    CDF_close(id);
    return 0;
}
