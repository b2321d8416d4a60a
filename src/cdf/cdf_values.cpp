// Variables: lookup by name, the record index (VXR trees flattened once per variable), compressed
// records inflated and kept within a bounded cache, and single values converted to double or float.
#include <algorithm>
#include <bit>
#include <cstring>
#include <unordered_set>

#include "cdf/cdf_file.h"

namespace zyr::cdf {

namespace {

struct IndexWalk {
    CdfFile& f;
    Variable& v;
    std::unordered_set<uint64_t> seen;  // VXRs visited: a second visit means a loop
};

// Reads: the VXR chain starting at off, depth levels below the variable's head.
// Sets: appends to w.v.segments. Returns a status.
long walk_vxr(IndexWalk& w, uint64_t off, int depth) {
    if (depth > kMaxIndexDepth) return CDF_CORRUPT;
    CdfFile& f = w.f;
    while (off != 0) {
        if (!w.seen.insert(off).second) return CDF_CORRUPT;
        RecordReader r(f, off);
        if (!r.ok() || r.type() != REC_VXR) return CDF_CORRUPT;
        int64_t next = r.offset_field();
        int32_t n = r.i32();
        int32_t used = r.i32();
        if (!r.ok() || next < 0 || n < 0 || used < 0 || used > n) return CDF_CORRUPT;
        // Variables may share index records, so the walks of all of them together are bounded.
        f.index_walked += 1 + uint64_t(used);
        if (f.index_walked > kMaxIndexEntries) return CDF_UNSUPPORTED;
        const uint64_t off_size = f.v3 ? 8 : 4;
        const uint8_t* firsts = r.bytes(uint64_t(n) * 4);
        const uint8_t* lasts = r.bytes(uint64_t(n) * 4);
        const uint8_t* offs = r.bytes(uint64_t(n) * off_size);
        if (!r.ok()) return CDF_CORRUPT;
        for (int32_t i = 0; i < used; ++i) {
            int64_t first = be32(firsts + 4 * i), last = be32(lasts + 4 * i);
            int64_t child = f.v3 ? be64(offs + 8 * i) : int64_t(be32(offs + 4 * i));
            if (first < 0 || last < first || child <= 0) return CDF_CORRUPT;
            RecordReader c(f, uint64_t(child));
            if (!c.ok()) return CDF_CORRUPT;
            if (c.type() == REC_VXR) {
                long st = walk_vxr(w, uint64_t(child), depth + 1);
                if (st != CDF_OK) return st;
                continue;
            }
            Segment s;
            s.first = first;
            s.last = last;
            if (c.type() == REC_VVR) {
                s.compressed = false;
            } else if (c.type() == REC_CVVR) {
                c.i32();  // reserved
                int64_t csize = c.offset_field();
                if (!c.ok() || csize < 0 || uint64_t(csize) > c.size() - c.pos()) return CDF_CORRUPT;
                s.compressed = true;
                s.data = c.offset() + c.pos();
                s.length = uint64_t(csize);
                w.v.segments.push_back(s);
                continue;
            } else {
                return CDF_CORRUPT;
            }
            s.data = c.offset() + c.pos();
            s.length = c.size() - c.pos();
            w.v.segments.push_back(s);
        }
        off = uint64_t(next);
    }
    return CDF_OK;
}

// Reads: the variable's index tree and compression record. Sets: v.segments, v.comp_type.
long load_index(CdfFile& f, Variable& v) {
    IndexWalk w{f, v, {}};
    long st = walk_vxr(w, v.vxr_head, 0);
    bool compressed = false;
    for (const Segment& s : v.segments) compressed = compressed || s.compressed;
    if (st == CDF_OK && compressed) {
        // Compressed records need the variable's compression record.
        RecordReader cpr(f, v.cpr_offset < 0 ? 0 : uint64_t(v.cpr_offset));
        if (!cpr.ok() || cpr.type() != REC_CPR) st = CDF_CORRUPT;
        else {
            v.comp_type = cpr.i32();
            if (!cpr.ok()) st = CDF_CORRUPT;
            else if (v.comp_type != COMP_GZIP && v.comp_type != COMP_RLE) st = CDF_UNSUPPORTED;
        }
    }
    if (st != CDF_OK) {
        std::vector<Segment>().swap(v.segments);
        return st;
    }
    std::stable_sort(v.segments.begin(), v.segments.end(),
                     [](const Segment& a, const Segment& b) { return a.first < b.first; });
    return CDF_OK;
}

// Reads: v.segments. Returns the segment holding record rec (0-based), or nullptr.
const Segment* find_segment(Variable& v, int64_t rec) {
    if (v.last_hit < v.segments.size()) {
        const Segment& s = v.segments[v.last_hit];
        if (s.first <= rec && rec <= s.last) return &s;
    }
    auto it = std::upper_bound(v.segments.begin(), v.segments.end(), rec,
                               [](int64_t r, const Segment& s) { return r < s.first; });
    // In a sound index only the segment starting last at or before rec can hold it.
    if (it != v.segments.begin()) {
        --it;
        if (it->last >= rec) {
            v.last_hit = size_t(it - v.segments.begin());
            return &*it;
        }
    }
    return nullptr;
}

// Reads: segment s of v. Sets: data, length to the bytes of its records (inflated and kept
// while the cache has room). Returns a status.
long segment_bytes(CdfFile& f, Variable& v, const Segment& s, const uint8_t*& data, uint64_t& length) {
    if (!s.compressed) {
        data = f.image.data() + s.data;
        length = s.length;
        return CDF_OK;
    }
    const size_t key = size_t(&s - v.segments.data());
    if (v.last && v.last_block == key) {
        data = v.last->data();
        length = v.last->size();
        return CDF_OK;
    }
    auto it = v.blocks.find(key);
    if (it == v.blocks.end()) {
        // Never more than the records the index entry names, whatever the data would give.
        uint64_t want = uint64_t(s.last - s.first + 1) * uint64_t(v.record_bytes);
        uint64_t cap = std::min(want, kMaxBlockBytes);
        // A real file inflates each block about once; an index that names one block over and
        // over, for record after record or variable after variable, must not cost unbounded time.
        f.inflate_asked += cap;
        if (f.inflate_asked > kMaxInflateBytes) return CDF_UNSUPPORTED;
        if (f.cache_bytes + cap + kBlockOverhead > kMaxCacheBytes) {
            for (Variable& other : f.vars) {
                other.blocks.clear();
                other.last = nullptr;
            }
            f.cache_bytes = 0;
        }
        const uint8_t* in = f.image.data() + s.data;
        std::vector<uint8_t> block;
        bool good = v.comp_type == COMP_GZIP ? inflate_gzip(in, s.length, cap, block)
                                             : expand_zero_runs(in, s.length, cap, block);
        if (!good) return CDF_CORRUPT;
        f.cache_bytes += block.capacity() + kBlockOverhead;
        it = v.blocks.emplace(key, std::move(block)).first;
    }
    v.last_block = key;
    v.last = &it->second;
    data = it->second.data();
    length = it->second.size();
    return CDF_OK;
}

// Reads: value at p of data type t in the file's byte order. Sets: out. Returns false when the
// type is not numeric.
bool decode(const uint8_t* p, int32_t t, bool little, double& out) {
    uint8_t b[8];
    int32_t n = data_type_size(t);
    if (n == 0 || n > 8) return false;
    for (int32_t i = 0; i < n; ++i) b[i] = little ? p[i] : p[n - 1 - i];  // to little-endian
    static_assert(std::endian::native == std::endian::little, "values are decoded for a little-endian host");
    switch (t) {
        case CDF_INT1: case CDF_BYTE: { int8_t x; std::memcpy(&x, b, 1); out = x; return true; }
        case CDF_UINT1: out = b[0]; return true;
        case CDF_INT2: { int16_t x; std::memcpy(&x, b, 2); out = x; return true; }
        case CDF_UINT2: { uint16_t x; std::memcpy(&x, b, 2); out = x; return true; }
        case CDF_INT4: { int32_t x; std::memcpy(&x, b, 4); out = x; return true; }
        case CDF_UINT4: { uint32_t x; std::memcpy(&x, b, 4); out = x; return true; }
        case CDF_INT8: case CDF_TIME_TT2000: { int64_t x; std::memcpy(&x, b, 8); out = double(x); return true; }
        case CDF_REAL4: case CDF_FLOAT: { float x; std::memcpy(&x, b, 4); out = x; return true; }
        case CDF_REAL8: case CDF_DOUBLE: case CDF_EPOCH: { double x; std::memcpy(&x, b, 8); out = x; return true; }
        default: return false;
    }
}

// Reads: variable var_num of id, record and element (from 1). Sets: p to the stored value.
long locate_value(CdfId id, long var_num, long record, long element, const uint8_t*& p, Variable*& vp) {
    if (!id) return CDF_BAD_ID;
    if (var_num < 1 || var_num > long(id->vars.size())) return CDF_NO_SUCH_VAR;
    Variable& v = id->vars[size_t(var_num - 1)];
    vp = &v;
    if (v.status != CDF_OK) return v.status;
    if (v.type_size == 0 || v.type_size > 8 || v.data_type == CDF_CHAR || v.data_type == CDF_UCHAR)
        return CDF_BAD_DATA_TYPE;
    if (record < 1) return CDF_NO_SUCH_RECORD;
    // A variable without record variance has one record that stands for all.
    int64_t rec = v.rec_vary ? int64_t(record) - 1 : 0;
    if (rec > v.max_rec) return CDF_NO_SUCH_RECORD;
    if (element < 1 || element > v.values_per_record) return CDF_NO_SUCH_ELEMENT;

    // Element counts values with the last dimension varying fastest; the record stores the
    // varying dimensions only, in the file's majority.
    int64_t lin = element - 1;
    int64_t k = lin % v.num_elems;
    lin /= v.num_elems;
    int64_t idx[kMaxDims] = {};
    for (int d = v.num_dims - 1; d >= 0; --d) {
        idx[d] = lin % v.dim_sizes[d];
        lin /= v.dim_sizes[d];
    }
    int64_t stored = 0;
    if (id->row_major) {
        for (int d = 0; d < v.num_dims; ++d)
            if (v.dim_vary[d]) stored = stored * v.dim_sizes[d] + idx[d];
    } else {
        for (int d = v.num_dims - 1; d >= 0; --d)
            if (v.dim_vary[d]) stored = stored * v.dim_sizes[d] + idx[d];
    }
    uint64_t in_record = (uint64_t(stored) * uint64_t(v.num_elems) + uint64_t(k)) * uint64_t(v.type_size);

    if (!v.index_loaded) {
        v.index_status = load_index(*id, v);
        v.index_loaded = true;
    }
    if (v.index_status != CDF_OK) return v.index_status;
    const Segment* s = find_segment(v, rec);
    if (!s) return CDF_NO_SUCH_RECORD;
    const uint8_t* data = nullptr;
    uint64_t length = 0;
    long st = segment_bytes(*id, v, *s, data, length);
    if (st != CDF_OK) return st;
    uint64_t at = uint64_t(rec - s->first) * uint64_t(v.record_bytes) + in_record;
    if (at > length || length - at < uint64_t(v.type_size)) return CDF_NO_SUCH_RECORD;
    p = data + at;
    return CDF_OK;
}

}  // namespace

// Given: id, a variable name. Returned: the variable's number (from 1), or 0 or less.
long CDF_get_var_num(CdfId id, std::string_view name) {
    if (!id) return CDF_BAD_ID;
    const long n = number_by_name(id->vars, name);
    return n > 0 ? n : CDF_NO_SUCH_VAR;
}

// Given: id, variable number, record and element (from 1). Returned: the value and a status.
long CDF_get_var_value(CdfId id, long var_num, long record, long element, double& value) {
    value = 0;
    const uint8_t* p = nullptr;
    Variable* v = nullptr;
    long st = locate_value(id, var_num, record, element, p, v);
    if (st != CDF_OK) return st;
    return decode(p, v->data_type, id->little_endian, value) ? CDF_OK : CDF_BAD_DATA_TYPE;
}

long CDF_get_var_value(CdfId id, long var_num, long record, long element, float& value) {
    value = 0;
    const uint8_t* p = nullptr;
    Variable* v = nullptr;
    long st = locate_value(id, var_num, record, element, p, v);
    if (st != CDF_OK) return st;
    if (v->data_type == CDF_REAL4 || v->data_type == CDF_FLOAT) {
        uint8_t b[4];
        for (int i = 0; i < 4; ++i) b[i] = id->little_endian ? p[i] : p[3 - i];
        std::memcpy(&value, b, 4);
        return CDF_OK;
    }
    double d = 0;
    if (!decode(p, v->data_type, id->little_endian, d)) return CDF_BAD_DATA_TYPE;
    value = float(d);
    return CDF_OK;
}

// Given: id. Returned: number of variables (rVariables and zVariables), or a negative status.
long CDF_get_num_vars(CdfId id) {
    if (!id) return CDF_BAD_ID;
    return long(id->vars.size());
}

// Given: id, variable number. Returned: what info describes, and a status.
long CDF_inquire_var(CdfId id, long var_num, CdfVarInfo& info) {
    info = CdfVarInfo();
    if (!id) return CDF_BAD_ID;
    if (var_num < 1 || var_num > long(id->vars.size())) return CDF_NO_SUCH_VAR;
    const Variable& v = id->vars[size_t(var_num - 1)];
    info.name = v.name;
    info.z = v.z;
    info.data_type = v.data_type;
    info.values_per_record = v.values_per_record;
    info.last_record = long(v.max_rec + 1);
    return CDF_OK;
}

}  // namespace zyr::cdf
