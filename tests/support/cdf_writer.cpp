// Test-fixture CDF writer: lays records out one after another and patches the offsets that
// point forward once their targets are placed.
#include "support/cdf_writer.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "cdf/cdf.h"

namespace zyr::test {

namespace {

using namespace zyr::cdf;

// Byte buffer that appends every integer big-endian; offsets into the file are simply positions in
// b, so fields pointing forward are written as placeholders and overwritten later with set64.
class Out {
public:
    std::vector<uint8_t> b;
    uint64_t pos() const { return b.size(); }
    void u8(uint8_t x) { b.push_back(x); }
    void i32(int64_t x) {
        // Writes the low 32 bits most significant first, so -1 becomes FF FF FF FF.
        for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(uint64_t(x) >> s));
    }
    void i64(int64_t x) {
        for (int s = 56; s >= 0; s -= 8) b.push_back(uint8_t(uint64_t(x) >> s));
    }
    void bytes(const void* p, size_t n) {
        const uint8_t* q = static_cast<const uint8_t*>(p);
        b.insert(b.end(), q, q + n);
    }
    void name(const std::string& s) {
        // Fixed 256-byte field, zero-padded; at most 255 bytes are copied, so at least one zero
        // byte always ends the name.
        std::vector<uint8_t> f(256, 0);
        std::memcpy(f.data(), s.data(), std::min<size_t>(s.size(), 255));
        bytes(f.data(), f.size());
    }
    // Overwrites 8 bytes already written; at + 8 must not exceed the buffer's size.
    void set64(uint64_t at, int64_t x) {
        for (int i = 0; i < 8; ++i) b[at + i] = uint8_t(uint64_t(x) >> (56 - 8 * i));
    }
    // Starts a record: its size field is patched by end_record.
    uint64_t begin_record(int32_t type) {
        uint64_t at = pos();
        // Size placeholder; end_record stores pos() - at, so the size counts the size and type
        // fields themselves.
        i64(0);
        i32(type);
        return at;
    }
    void end_record(uint64_t at) { set64(at, int64_t(pos() - at)); }
};

// Bytes per value for the supported numeric codes; any other code throws, which add_variable
// relies on to reject a type before storing the variable.
int type_size(long t) {
    switch (t) {
        case CDF_INT1: case CDF_UINT1: case CDF_BYTE: return 1;
        case CDF_INT2: case CDF_UINT2: return 2;
        case CDF_INT4: case CDF_UINT4: case CDF_REAL4: case CDF_FLOAT: return 4;
        case CDF_INT8: case CDF_REAL8: case CDF_DOUBLE: case CDF_EPOCH: case CDF_TIME_TT2000: return 8;
        default: throw std::invalid_argument("CdfWriter: unsupported data type");
    }
}

// One value in network byte order.
void put_value(std::vector<uint8_t>& o, long t, double x) {
    uint64_t bits = 0;
    int n = type_size(t);
    // REAL4/FLOAT store the float's bits, REAL8/DOUBLE/EPOCH the double's; every other type goes
    // through int64_t and keeps only its low n bytes, so -1 as INT2 gives FF FF.
    if (t == CDF_REAL4 || t == CDF_FLOAT) {
        float f = float(x);
        uint32_t u;
        std::memcpy(&u, &f, 4);
        bits = u;
    } else if (t == CDF_REAL8 || t == CDF_DOUBLE || t == CDF_EPOCH) {
        std::memcpy(&bits, &x, 8);
    } else {
        bits = uint64_t(int64_t(x));
    }
    for (int i = n - 1; i >= 0; --i) o.push_back(uint8_t(bits >> (8 * i)));
}

std::vector<uint8_t> gzip(const std::vector<uint8_t>& in) {
    z_stream zs{};
    // Window bits 15 + 16 make deflate emit a gzip wrapper instead of a zlib one; level 6 matches
    // the level written into the compression record.
    if (deflateInit2(&zs, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("CdfWriter: deflateInit2");
    // The buffer is sized from deflateBound plus a margin so one Z_FINISH call finishes the
    // stream; if it does not, rc is not Z_STREAM_END and the call throws.
    std::vector<uint8_t> out(deflateBound(&zs, uLong(in.size())) + 32);
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = uInt(in.size());
    zs.next_out = out.data();
    zs.avail_out = uInt(out.size());
    int rc = deflate(&zs, Z_FINISH);
    // total_out is read before deflateEnd releases the stream state.
    out.resize(zs.total_out);
    deflateEnd(&zs);
    if (rc != Z_STREAM_END) throw std::runtime_error("CdfWriter: deflate");
    return out;
}

// An index entry: the first and last record numbers it covers and the file offset of the record it
// points to.
struct Entry {
    int64_t first, last;
    uint64_t offset;
};

// Writes index records for entries, at most fanout per record, chained; returns the first
// one's offset and sets tail to the last one's.
uint64_t write_vxr_chain(Out& o, const std::vector<Entry>& entries, size_t fanout, uint64_t& tail) {
    // head 0 means no record yet; prev_next is the position of the previous record's next field,
    // patched once the following record's offset is known.
    uint64_t head = 0, prev_next = 0;
    for (size_t start = 0; start < entries.size(); start += fanout) {
        size_t n = std::min(fanout, entries.size() - start);
        uint64_t at = o.begin_record(6);
        if (prev_next) o.set64(prev_next, int64_t(at));
        if (!head) head = at;
        tail = at;
        // The next field stays 0 in the last record of the chain.
        prev_next = o.pos();
        o.i64(0);
        o.i32(int64_t(fanout));
        o.i32(int64_t(n));
        // Each array always has fanout slots, unused ones set to -1; 5 entries with fanout 2 give
        // three records using 2, 2 and 1 slots.
        for (size_t i = 0; i < fanout; ++i) o.i32(i < n ? entries[start + i].first : -1);
        for (size_t i = 0; i < fanout; ++i) o.i32(i < n ? entries[start + i].last : -1);
        for (size_t i = 0; i < fanout; ++i) o.i64(i < n ? int64_t(entries[start + i].offset) : -1);
        o.end_record(at);
    }
    return head;
}

}  // namespace

CdfWriter::CdfWriter(std::vector<long> r_dims) : r_dims_(std::move(r_dims)) {}

void CdfWriter::add_global_text(const std::string& name, const std::string& text) {
    for (Attr& a : attrs_) {
        if (a.name == name) {
            a.entries.push_back(text);
            return;
        }
    }
    attrs_.push_back(Attr{name, {text}});
}

int CdfWriter::add_variable(const std::string& name, long data_type, std::vector<long> dims, bool z,
                            bool gzip) {
    // Called only for its throw on an unsupported type.
    type_size(data_type);
    Var v;
    v.name = name;
    v.type = data_type;
    v.z = z;
    v.gzip = gzip;
    // A zVariable takes any dims; an rVariable given {} keeps the file's dims but is marked not
    // varying, so it holds one value per record.
    if (z) {
        v.dims = dims;
    } else if (dims.empty()) {
        v.dims = r_dims_;
        v.varying = false;
    } else if (dims == r_dims_) {
        v.dims = dims;
    } else {
        throw std::invalid_argument("CdfWriter: rVariable dimensions must be {} or the file's");
    }
    vars_.push_back(std::move(v));
    // Handles are indices into vars_, counted across both kinds.
    return int(vars_.size()) - 1;
}

void CdfWriter::append_record(int var, const std::vector<double>& values) {
    Var& v = vars_.at(size_t(var));
    // n is the product of the dims when varying and 1 otherwise; dims {2,3} need 6 values, a
    // zVariable with dims {} needs 1.
    size_t n = 1;
    if (v.varying)
        for (long d : v.dims) n *= size_t(d);
    if (values.size() != n) throw std::invalid_argument("CdfWriter: wrong number of values");
    v.records.push_back(values);
}

// Nothing is checked here; image treats values of 0 or below as its defaults.
void CdfWriter::set_layout(int var, long records_per_block, long fanout, bool nested) {
    Var& v = vars_.at(size_t(var));
    v.per_block = records_per_block;
    v.fanout = fanout;
    v.nested = nested;
}

std::vector<uint8_t> CdfWriter::image(Layout* layout) const {
    Out o;
    // The two leading words keep every record at offset 8 or later, so 0 can mean unset in the
    // offset fields.
    o.i32(int64_t(0xCDF30001u));
    o.i32(0x0000FFFF);

    // File descriptor.
    uint64_t cdr = o.begin_record(1);
    // Position of the descriptor's offset to the global descriptor, patched once that record is
    // placed.
    uint64_t cdr_gdr = o.pos();
    o.i64(0);
    o.i32(3);  // version
    o.i32(9);  // release
    o.i32(1);  // network encoding
    o.i32((column_major_ ? 0 : 1) | 2);  // majority, single file
    o.i32(0);
    o.i32(0);
    o.i32(0);
    o.i32(0);
    o.i32(-1);
    o.name("Common Data Format (CDF)\n");
    o.end_record(cdr);

    // Global descriptor.
    int64_t r_max = -1;
    int num_r = 0, num_z = 0;
    // r_max is the highest record index over rVariables, -1 when none has records.
    for (const Var& v : vars_) {
        (v.z ? num_z : num_r)++;
        if (!v.z) r_max = std::max<int64_t>(r_max, int64_t(v.records.size()) - 1);
    }
    uint64_t gdr = o.begin_record(2);
    o.set64(cdr_gdr, int64_t(gdr));
    // Placeholders for the heads of the rVariable and zVariable descriptor chains, the attribute
    // chain and the end-of-file offset, all patched later.
    uint64_t gdr_rvdr = o.pos();
    o.i64(0);
    uint64_t gdr_zvdr = o.pos();
    o.i64(0);
    uint64_t gdr_adr = o.pos();
    o.i64(0);
    uint64_t gdr_eof = o.pos();
    o.i64(0);
    o.i32(num_r);
    o.i32(int64_t(attrs_.size()));
    o.i32(r_max);
    o.i32(int64_t(r_dims_.size()));
    o.i32(num_z);
    o.i64(0);
    o.i32(0);
    o.i32(-1);
    o.i32(-1);
    for (long d : r_dims_) o.i32(d);
    o.end_record(gdr);

    // Attributes, each followed by its entries.
    uint64_t prev = gdr_adr;
    for (size_t i = 0; i < attrs_.size(); ++i) {
        const Attr& a = attrs_[i];
        uint64_t adr = o.begin_record(4);
        o.set64(prev, int64_t(adr));
        prev = o.pos();
        o.i64(0);
        // Position of this attribute's first-entry offset, patched by its first entry record.
        uint64_t head = o.pos();
        o.i64(0);
        o.i32(1);  // global scope
        o.i32(int64_t(i));
        o.i32(int64_t(a.entries.size()));
        o.i32(int64_t(a.entries.size()) - 1);
        o.i32(0);
        o.i64(0);
        o.i32(0);
        o.i32(-1);
        o.i32(-1);
        o.name(a.name);
        o.end_record(adr);
        uint64_t prev_entry = head;
        for (size_t j = 0; j < a.entries.size(); ++j) {
            uint64_t e = o.begin_record(5);
            o.set64(prev_entry, int64_t(e));
            prev_entry = o.pos();
            o.i64(0);
            o.i32(int64_t(i));
            o.i32(CDF_CHAR);
            o.i32(int64_t(j));
            // Element count is the text length, one CHAR per byte.
            o.i32(int64_t(a.entries[j].size()));
            o.i32(1);
            o.i32(0);
            o.i32(0);
            o.i32(-1);
            o.i32(-1);
            o.bytes(a.entries[j].data(), a.entries[j].size());
            o.end_record(e);
        }
    }

    // Variable descriptors, rVariables first, each kind in its own chain.
    std::vector<uint64_t> vdr(vars_.size()), vdr_vxr(vars_.size()), vdr_cpr(vars_.size());
    uint64_t prev_r = gdr_rvdr, prev_z = gdr_zvdr;
    int count_r = 0, count_z = 0;
    // Two passes put rVariables before zVariables; count_r and count_z number each kind from 0, so
    // the number written can differ from the handle.
    for (int kind = 0; kind < 2; ++kind) {
        for (size_t i = 0; i < vars_.size(); ++i) {
            const Var& v = vars_[i];
            if (v.z != (kind == 1)) continue;
            uint64_t at = o.begin_record(v.z ? 8 : 3);
            vdr[i] = at;
            o.set64(v.z ? prev_z : prev_r, int64_t(at));
            (v.z ? prev_z : prev_r) = o.pos();
            o.i64(0);
            o.i32(v.type);
            // Highest record index; -1 for a variable with no records.
            o.i32(int64_t(v.records.size()) - 1);
            // Index head and tail fields; the tail lies 8 bytes after the head, as the patch below
            // assumes.
            vdr_vxr[i] = o.pos();
            o.i64(0);
            o.i64(0);
            o.i32(1 | (v.gzip ? 4 : 0));  // record variance, compression
            o.i32(0);
            o.i32(0);
            o.i32(-1);
            o.i32(-1);
            o.i32(1);
            o.i32(v.z ? count_z++ : count_r++);
            vdr_cpr[i] = o.pos();
            // Stays -1 unless a compression record is written for this variable.
            o.i64(-1);
            o.i32(v.per_block);
            o.name(v.name);
            if (v.z) {
                o.i32(int64_t(v.dims.size()));
                for (long d : v.dims) o.i32(d);
            }
            // -1 marks each dimension varying, 0 marks an rVariable added with {}.
            for (size_t d = 0; d < v.dims.size(); ++d) o.i32(v.varying ? -1 : 0);
            o.end_record(at);
        }
    }

    // Data, then index records, per variable.
    Layout lay;
    lay.vdr = vdr;
    lay.vxr_head.assign(vars_.size(), 0);
    lay.data.assign(vars_.size(), 0);
    for (size_t i = 0; i < vars_.size(); ++i) {
        const Var& v = vars_[i];
        // A variable without records gets no data or index, and its index fields and Layout
        // entries stay 0.
        if (v.records.empty()) continue;
        if (v.gzip) {
            uint64_t cpr = o.begin_record(11);
            o.set64(vdr_cpr[i], int64_t(cpr));
            o.i32(5);  // GZIP
            o.i32(0);
            o.i32(1);
            o.i32(6);  // level
            o.end_record(cpr);
        }
        const int64_t n = int64_t(v.records.size());
        // per 0 means one block holding all records; 10 records with per 4 give blocks 0-3, 4-7
        // and 8-9.
        const int64_t per = v.per_block > 0 ? v.per_block : n;
        std::vector<Entry> entries;
        for (int64_t first = 0; first < n; first += per) {
            int64_t last = std::min(n, first + per) - 1;
            std::vector<uint8_t> raw;
            for (int64_t r = first; r <= last; ++r) {
                const std::vector<double>& vals = v.records[size_t(r)];
                // Values go out in the order given unless column-major storage applies to a
                // varying variable with two or more dims.
                if (!column_major_ || !v.varying || v.dims.size() < 2) {
                    for (double x : vals) put_value(raw, v.type, x);
                    continue;
                }
                // Storage order with the first dimension fastest.
                size_t total = vals.size(), nd = v.dims.size();
                std::vector<long> idx(nd, 0);
                for (size_t k = 0; k < total; ++k) {
                    size_t lin = 0;
                    // idx counts with the first dimension fastest and lin is that element's
                    // row-major index; dims {2,3} visit lin 0, 3, 1, 4, 2, 5.
                    for (size_t d = 0; d < nd; ++d) lin = lin * size_t(v.dims[d]) + size_t(idx[d]);
                    put_value(raw, v.type, vals[lin]);
                    for (size_t d = 0; d < nd; ++d) {
                        if (++idx[d] < v.dims[d]) break;
                        idx[d] = 0;
                    }
                }
            }
            uint64_t at;
            if (v.gzip) {
                std::vector<uint8_t> packed = gzip(raw);
                at = o.begin_record(13);
                // Each block is compressed on its own; the record holds a reserved word, the
                // compressed size, then the gzip bytes.
                o.i32(0);
                o.i64(int64_t(packed.size()));
                o.bytes(packed.data(), packed.size());
            } else {
                at = o.begin_record(7);
                o.bytes(raw.data(), raw.size());
            }
            o.end_record(at);
            if (!lay.data[i]) lay.data[i] = at;
            entries.push_back(Entry{first, last, at});
        }
        // Fanout 0 puts all entries of the variable in one index record.
        size_t fanout = v.fanout > 0 ? size_t(v.fanout) : entries.size();
        uint64_t head, tail = 0;
        // Nested: each group of fanout entries gets its own lower index record, and an upper chain
        // lists those records with their record ranges; 5 blocks with fanout 2 give three lower
        // records and an upper chain of two.
        if (v.nested && entries.size() > fanout) {
            std::vector<Entry> upper;
            for (size_t s = 0; s < entries.size(); s += fanout) {
                std::vector<Entry> part(entries.begin() + std::ptrdiff_t(s),
                                        entries.begin() + std::ptrdiff_t(std::min(entries.size(), s + fanout)));
                uint64_t t;
                uint64_t sub = write_vxr_chain(o, part, fanout, t);
                upper.push_back(Entry{part.front().first, part.back().last, sub});
            }
            head = write_vxr_chain(o, upper, fanout, tail);
        } else {
            head = write_vxr_chain(o, entries, fanout, tail);
        }
        // Head and tail of the top index chain go into the variable's descriptor.
        o.set64(vdr_vxr[i], int64_t(head));
        o.set64(vdr_vxr[i] + 8, int64_t(tail));
        lay.vxr_head[i] = head;
    }
    // The end-of-file field holds the total size of the image.
    o.set64(gdr_eof, int64_t(o.pos()));
    // The layout is copied out only when the caller asks for it.
    if (layout) *layout = lay;
    return o.b;
}

// Returns false when the file cannot be opened, the write is short or the close fails; a partly
// written file can remain.
bool CdfWriter::write(const std::string& path) const {
    std::vector<uint8_t> b = image();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace zyr::test
