// Attribute lookup by name and global attribute entries as text.
#include "cdf/cdf_file.h"

namespace zyr::cdf {

// Given: id, an attribute name. Returned: its number (from 1), or a negative status.
long CDF_get_attr_num(CdfId id, std::string_view name) {
    if (!id) return CDF_BAD_ID;
    const long n = number_by_name(id->attrs, name);
    return n > 0 ? n : CDF_NO_SUCH_ATTR;
}

// Given: id, attribute number and entry number (both from 1). Returned: the entry's characters
// (at most 100) blank-filled in text, and a status.
long CDF_get_attr_gentry(CdfId id, long attr_num, long entry_num, FText<100>& text) {
    text = "";
    if (!id) return CDF_BAD_ID;
    if (attr_num < 1 || attr_num > long(id->attrs.size())) return CDF_NO_SUCH_ATTR;
    const Attribute& a = id->attrs[size_t(attr_num - 1)];
    if (a.scope != 1 && a.scope != 3) return CDF_NOT_GLOBAL;  // global, or assumed global
    if (entry_num < 1) return CDF_NO_SUCH_ENTRY;
    const CdfFile& f = *id;
    const uint64_t min_size = f.v3 ? 56 : 48;
    const uint64_t limit = f.image.size() / min_size + 1;
    uint64_t off = a.gr_head;
    for (uint64_t step = 0; off != 0; ++step) {
        if (step > limit) return CDF_CORRUPT;  // the chain loops
        RecordReader r(f, off);
        if (!r.ok() || r.type() != REC_AGREDR) return CDF_CORRUPT;
        int64_t next = r.offset_field();
        r.i32();  // attribute number
        int32_t type = r.i32();
        int32_t num = r.i32();
        int32_t elems = r.i32();
        r.skip(20);
        if (!r.ok() || next < 0) return CDF_CORRUPT;
        if (int64_t(num) == int64_t(entry_num) - 1) {
            if (type != CDF_CHAR && type != CDF_UCHAR) return CDF_BAD_ENTRY_TYPE;
            if (elems < 0) return CDF_CORRUPT;
            const uint8_t* p = r.bytes(uint64_t(elems));
            if (!p) return CDF_CORRUPT;
            size_t n = size_t(elems) < 100 ? size_t(elems) : 100;
            text = std::string_view(reinterpret_cast<const char*>(p), n);
            return CDF_OK;
        }
        off = uint64_t(next);
    }
    return CDF_NO_SUCH_ENTRY;
}

}  // namespace zyr::cdf
