// Opening a CDF file: magic numbers, whole-file decompression, the file and global descriptors,
// the attribute list and the variable descriptors. Anything the image cannot hold fails here.
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "cdf/cdf_file.h"
#include "platform/platform.h"

namespace zyr::cdf {

namespace {

constexpr uint32_t kMagicV3 = 0xCDF30001u;
constexpr uint32_t kMagicV26 = 0xCDF26002u;   // 2.6 and 2.7
constexpr uint32_t kMagicOld = 0x0000FFFFu;   // 2.5 and older (version in the CDR)
constexpr uint32_t kPlain = 0x0000FFFFu;
constexpr uint32_t kCompressed = 0xCCCC0001u;

}  // namespace

RecordReader::RecordReader(const uint8_t* image, uint64_t n, bool v3, uint64_t off)
    : image_(image), image_size_(n), v3_(v3), off_(off) {
    const uint64_t head = v3 ? 12 : 8;
    if (off < 8 || off > n || n - off < head) return;
    const uint8_t* p = image + off;
    int64_t size = v3 ? be64(p) : be32(p);
    if (size < int64_t(head) || uint64_t(size) > n - off) return;
    size_ = uint64_t(size);
    type_ = be32(p + (v3 ? 8 : 4));
    pos_ = head;
    ok_ = true;
}

const uint8_t* RecordReader::bytes(uint64_t n) {
    if (!ok_ || n > size_ - pos_) { ok_ = false; return nullptr; }
    const uint8_t* p = image_ + off_ + pos_;
    pos_ += n;
    return p;
}

int32_t RecordReader::i32() {
    const uint8_t* p = bytes(4);
    return p ? be32(p) : 0;
}

int64_t RecordReader::i64() {
    const uint8_t* p = bytes(8);
    return p ? be64(p) : 0;
}

int64_t RecordReader::offset_field() { return v3_ ? i64() : int64_t(i32()); }

void RecordReader::skip(uint64_t n) { bytes(n); }

std::string RecordReader::name() {
    const uint64_t len = v3_ ? 256 : 64;
    const uint8_t* p = bytes(len);
    if (!p) return std::string();
    size_t k = 0;
    while (k < len && p[k] != 0) ++k;
    return std::string(reinterpret_cast<const char*>(p), k);
}

// Given: a data type code. Returned: bytes per value, 0 when we do not know the type.
int32_t data_type_size(int32_t t) {
    switch (t) {
        case CDF_INT1: case CDF_UINT1: case CDF_BYTE: case CDF_CHAR: case CDF_UCHAR: return 1;
        case CDF_INT2: case CDF_UINT2: return 2;
        case CDF_INT4: case CDF_UINT4: case CDF_REAL4: case CDF_FLOAT: return 4;
        case CDF_INT8: case CDF_REAL8: case CDF_DOUBLE: case CDF_EPOCH: case CDF_TIME_TT2000: return 8;
        case CDF_EPOCH16: return 16;
        default: return 0;
    }
}

namespace {

// Reads: the encoding code of the CDR. Sets: little (byte order of values).
// Returns false for VAX-style floating point and unknown codes.
bool ieee_encoding(int32_t code, bool& little) {
    switch (code) {
        case 1: case 2: case 5: case 7: case 9: case 11: case 12: case 18:
            little = false; return true;   // network, Sun, SGi, IBM RS, PPC, HP, NeXT, ARM big
        case 4: case 6: case 13: case 16: case 17: case 19:
            little = true; return true;    // DECstation, PC, Alpha OSF1, Alpha/IA64 VMS IEEE, ARM little
        default:
            return false;                  // VAX, Alpha/IA64 VMS D and G floating, unknown
    }
}

// Upper bound on the records a chain of records of at least min_size bytes can have: a chain
// longer than that loops.
uint64_t chain_limit(const CdfFile& f, uint64_t min_size) { return f.image.size() / min_size + 1; }

// Reads: a variable descriptor record r (its fields after the record header), the rVariable
// dimensions for rVariables. Sets: v. Returns false when the record cannot hold its fields.
bool read_vdr(RecordReader& r, bool z, int r_dims, const int64_t* r_sizes, Variable& v, uint64_t& next) {
    v.z = z;
    int64_t nxt = r.offset_field();
    v.data_type = r.i32();
    v.max_rec = r.i32();
    int64_t vxr_head = r.offset_field();
    r.offset_field();  // VXR tail
    int32_t flags = r.i32();
    r.i32();  // sparse records
    r.skip(12);
    v.num_elems = r.i32();
    r.i32();  // number
    v.cpr_offset = r.offset_field();
    r.i32();  // blocking factor
    v.name = r.name();
    if (z) {
        int32_t nd = r.i32();
        if (!r.ok() || nd < 0 || nd > kMaxDims) return false;
        v.num_dims = nd;
        for (int i = 0; i < nd; ++i) v.dim_sizes[i] = r.i32();
    } else {
        v.num_dims = r_dims;
        for (int i = 0; i < r_dims; ++i) v.dim_sizes[i] = r_sizes[i];
    }
    for (int i = 0; i < v.num_dims; ++i) v.dim_vary[i] = r.i32() != 0;
    if (!r.ok() || nxt < 0 || vxr_head < 0) return false;
    next = uint64_t(nxt);
    v.vxr_head = uint64_t(vxr_head);
    v.rec_vary = (flags & 1) != 0;
    v.compressed = (flags & 4) != 0;
    if (v.max_rec < -1) v.max_rec = -1;

    // Sizes: a descriptor we cannot use makes the variable unreadable, not the file.
    v.type_size = data_type_size(v.data_type);
    const int64_t kLimit = int64_t(1) << 31;
    int64_t logical = 1, stored = 1;
    bool sane = v.num_elems >= 1 && v.num_elems < kLimit;
    for (int i = 0; sane && i < v.num_dims; ++i) {
        if (v.dim_sizes[i] < 1 || v.dim_sizes[i] >= kLimit) { sane = false; break; }
        logical *= v.dim_sizes[i];
        if (v.dim_vary[i]) stored *= v.dim_sizes[i];
        if (logical >= kLimit) sane = false;
    }
    if (sane) {
        logical *= v.num_elems;
        stored *= v.num_elems;
        sane = logical < kLimit && stored * int64_t(v.type_size ? v.type_size : 1) < kLimit;
    }
    if (!sane) {
        v.status = CDF_CORRUPT;
        return true;
    }
    v.values_per_record = logical;
    v.record_bytes = stored * (v.type_size ? v.type_size : 1);
    return true;
}

}  // namespace

// Reads: f.image (magic numbers checked by the caller, whole-file compression undone).
// Sets: f's descriptors. Returns CDF_OK or the reason the file cannot be read.
long parse_cdf(CdfFile& f) {
    RecordReader cdr(f, 8);
    if (!cdr.ok() || cdr.type() != REC_CDR) return CDF_CORRUPT;
    int64_t gdr_off = cdr.offset_field();
    int32_t version = cdr.i32();
    int32_t release = cdr.i32();
    int32_t encoding = cdr.i32();
    int32_t flags = cdr.i32();
    if (!cdr.ok()) return CDF_CORRUPT;
    if (!f.v3 && (version != 2 || release < 5)) return CDF_UNSUPPORTED;
    if (!ieee_encoding(encoding, f.little_endian)) return CDF_UNSUPPORTED;
    if ((flags & 2) == 0) return CDF_UNSUPPORTED;  // variables kept in separate files
    f.row_major = (flags & 1) != 0;

    RecordReader gdr(f, gdr_off < 0 ? 0 : uint64_t(gdr_off));
    if (!gdr.ok() || gdr.type() != REC_GDR) return CDF_CORRUPT;
    int64_t rvdr = gdr.offset_field();
    int64_t zvdr = gdr.offset_field();
    int64_t adr = gdr.offset_field();
    gdr.offset_field();  // end of file
    int32_t num_r = gdr.i32();
    int32_t num_attr = gdr.i32();
    gdr.i32();  // rVariables' last record
    int32_t r_dims = gdr.i32();
    int32_t num_z = gdr.i32();
    gdr.offset_field();  // unused internal records
    gdr.skip(12);
    if (!gdr.ok() || num_r < 0 || num_z < 0 || num_attr < 0 || r_dims < 0 || r_dims > kMaxDims)
        return CDF_CORRUPT;
    int64_t r_sizes[kMaxDims] = {};
    for (int i = 0; i < r_dims; ++i) r_sizes[i] = gdr.i32();
    if (!gdr.ok()) return CDF_CORRUPT;

    // Counts beyond what the image could hold are damage, not a reason to allocate.
    const uint64_t min_vdr = f.v3 ? 340 : 128, min_adr = f.v3 ? 324 : 116;
    if (uint64_t(num_r) + uint64_t(num_z) > chain_limit(f, min_vdr) ||
        uint64_t(num_attr) > chain_limit(f, min_adr))
        return CDF_CORRUPT;
    if (uint64_t(num_r) + uint64_t(num_z) > kMaxDescriptors || uint64_t(num_attr) > kMaxDescriptors)
        return CDF_UNSUPPORTED;
    f.vars.reserve(size_t(num_r) + size_t(num_z));
    f.attrs.reserve(size_t(num_attr));

    for (int kind = 0; kind < 2; ++kind) {
        bool z = kind == 1;
        int64_t off = z ? zvdr : rvdr;
        int32_t count = z ? num_z : num_r;
        for (int32_t i = 0; i < count; ++i) {
            if (off <= 0) return CDF_CORRUPT;
            RecordReader r(f, uint64_t(off));
            if (!r.ok() || r.type() != (z ? REC_ZVDR : REC_RVDR)) return CDF_CORRUPT;
            Variable v;
            uint64_t next = 0;
            if (!read_vdr(r, z, r_dims, r_sizes, v, next)) return CDF_CORRUPT;
            f.vars.push_back(std::move(v));
            off = int64_t(next);
        }
    }

    int64_t off = adr;
    for (int32_t i = 0; i < num_attr; ++i) {
        if (off <= 0) return CDF_CORRUPT;
        RecordReader r(f, uint64_t(off));
        if (!r.ok() || r.type() != REC_ADR) return CDF_CORRUPT;
        Attribute a;
        int64_t next = r.offset_field();
        int64_t gr_head = r.offset_field();
        a.scope = r.i32();
        r.i32();  // number
        a.num_gr = r.i32();
        r.i32();  // last gEntry or rEntry
        r.i32();
        r.offset_field();  // zEntries
        r.i32();
        r.i32();
        r.i32();
        a.name = r.name();
        if (!r.ok() || next < 0 || gr_head < 0) return CDF_CORRUPT;
        a.gr_head = uint64_t(gr_head);
        f.attrs.push_back(std::move(a));
        off = next;
    }
    return CDF_OK;
}

namespace {

uint32_t magic_at(const uint8_t* p) { return uint32_t(be32(p)); }

// Reads: the n bytes of a compressed file at raw (CCR at offset 8). Sets: image to the inflated
// file with its magic numbers, inflated in place. Returns a status.
long inflate_whole_file(const uint8_t* raw, uint64_t n, bool v3, std::vector<uint8_t>& image) {
    RecordReader ccr(raw, n, v3, 8);
    if (!ccr.ok() || ccr.type() != REC_CCR) return CDF_CORRUPT;
    int64_t cpr_off = ccr.offset_field();
    int64_t usize = ccr.offset_field();
    ccr.i32();
    if (!ccr.ok() || cpr_off < 0 || usize < 0 || uint64_t(usize) > kMaxImageBytes - 8)
        return CDF_CORRUPT;
    const uint64_t data_off = ccr.offset() + ccr.pos();
    const uint64_t data_len = ccr.size() - ccr.pos();

    RecordReader cpr(raw, n, v3, uint64_t(cpr_off));
    if (!cpr.ok() || cpr.type() != REC_CPR) return CDF_CORRUPT;
    int32_t ctype = cpr.i32();
    if (!cpr.ok()) return CDF_CORRUPT;
    if (ctype != COMP_GZIP && ctype != COMP_RLE) return CDF_UNSUPPORTED;

    image.resize(size_t(8 + usize));
    std::memcpy(image.data(), raw, 4);
    image[4] = 0; image[5] = 0; image[6] = 0xFF; image[7] = 0xFF;
    const uint8_t* in = raw + data_off;
    bool good = ctype == COMP_GZIP ? inflate_gzip_exact(in, data_len, image.data() + 8, uint64_t(usize))
                                   : expand_zero_runs_exact(in, data_len, image.data() + 8, uint64_t(usize));
    if (!good) {
        std::vector<uint8_t>().swap(image);
        return CDF_CORRUPT;
    }
    return CDF_OK;
}

// Reads: the n bytes of a file at data; owned, when given, holds them and is taken over (a
// plain file becomes the image without a copy; a compressed one is freed once inflated).
// Checks the magic numbers and parses the image. Returns a status.
long open_image(const uint8_t* data, uint64_t n, std::vector<uint8_t>* owned, CdfId& id) {
    id = nullptr;
    if (n < 8) return CDF_NOT_A_CDF;
    auto f = std::make_unique<CdfFile>();
    uint32_t m1 = magic_at(data), m2 = magic_at(data + 4);
    if (m1 == kMagicV3) f->v3 = true;
    else if (m1 == kMagicV26 || m1 == kMagicOld) f->v3 = false;
    else return CDF_NOT_A_CDF;
    if (m1 == kMagicOld && m2 != kPlain) return CDF_NOT_A_CDF;
    if (m2 == kCompressed) {
        long st = inflate_whole_file(data, n, f->v3, f->image);
        if (owned) std::vector<uint8_t>().swap(*owned);
        if (st != CDF_OK) return st;
    } else if (m2 != kPlain) {
        return CDF_NOT_A_CDF;
    } else if (owned) {
        f->image.swap(*owned);
    } else {
        f->image.assign(data, data + n);
    }
    long st = parse_cdf(*f);
    if (st != CDF_OK) return st;
    id = f.release();
    return CDF_OK;
}

}  // namespace

// Given: path of a CDF file. Returned: id of the open file and status 0, or a failure status.
long CDF_open(std::string_view path, CdfId& id) {
    id = nullptr;
    while (!path.empty() && path.back() == ' ') path.remove_suffix(1);
    if (path.empty()) return CDF_NO_SUCH_FILE;
    std::FILE* fp = open_regular_file(std::string(path));
    if (!fp) return CDF_NO_SUCH_FILE;
    std::vector<uint8_t> raw;
    long st = CDF_OK;
    if (std::fseek(fp, 0, SEEK_END) != 0) st = CDF_NO_SUCH_FILE;
    long len = st == CDF_OK ? std::ftell(fp) : -1;
    if (len < 0 || std::fseek(fp, 0, SEEK_SET) != 0) st = CDF_NO_SUCH_FILE;
    else if (uint64_t(len) > kMaxImageBytes) st = CDF_UNSUPPORTED;
    if (st == CDF_OK) {
        raw.resize(size_t(len));
        if (len > 0 && std::fread(raw.data(), 1, size_t(len), fp) != size_t(len))
            st = CDF_NO_SUCH_FILE;
    }
    std::fclose(fp);
    if (st != CDF_OK) return st;
    return open_image(raw.data(), raw.size(), &raw, id);
}

// Given: a file image of size bytes. Returned: id and status, as CDF_open.
long CDF_open_memory(const void* data, size_t size, CdfId& id) {
    id = nullptr;
    if (size > kMaxImageBytes) return CDF_UNSUPPORTED;
    return open_image(static_cast<const uint8_t*>(data), size, nullptr, id);
}

// Given: id of an open file. Frees it and sets id to nullptr.
long CDF_close(CdfId& id) {
    if (!id) return CDF_BAD_ID;
    delete id;
    id = nullptr;
    return CDF_OK;
}

}  // namespace zyr::cdf
