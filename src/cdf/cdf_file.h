// Inside of the CDF reader: the file image, its parsed descriptors and checked access to its
// records. Every field read from the image goes through RecordReader, which refuses to read
// past the record or the image.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "cdf/cdf.h"

namespace zyr::cdf {

// Record type codes.
enum : int32_t {
    REC_CDR = 1, REC_GDR = 2, REC_RVDR = 3, REC_ADR = 4, REC_AGREDR = 5, REC_VXR = 6,
    REC_VVR = 7, REC_ZVDR = 8, REC_AZEDR = 9, REC_CCR = 10, REC_CPR = 11, REC_CVVR = 13,
};

// Compression types of a CPR.
enum : int32_t { COMP_NONE = 0, COMP_RLE = 1, COMP_GZIP = 5 };

// Limits that keep a hostile file from costing unbounded memory or time (a real daily file is
// under 10 MB). An open file holds at most its image, its descriptors, the index entries and
// the inflated blocks below: under 400 MB in all, whatever the file. Opening a compressed file
// holds the file and its inflated image, never a third copy.
constexpr uint64_t kMaxImageBytes = uint64_t(1) << 27;     // file, or inflated whole file
constexpr uint64_t kMaxBlockBytes = uint64_t(1) << 24;     // one inflated variable block
constexpr uint64_t kMaxCacheBytes = uint64_t(1) << 26;     // inflated blocks held at once
constexpr uint64_t kMaxInflateBytes = uint64_t(1) << 30;   // inflated in all while the file is open
constexpr uint64_t kMaxIndexEntries = uint64_t(1) << 20;   // index records and entries walked, all variables
constexpr uint64_t kMaxDescriptors = uint64_t(1) << 16;    // variables, and attributes
constexpr uint64_t kBlockOverhead = 64;                    // bookkeeping of one held block
constexpr int kMaxDims = 10;
constexpr int kMaxIndexDepth = 16;

// One run of records [first, last] (0-based) stored in one data record.
struct Segment {
    int64_t first = 0, last = 0;
    uint64_t data = 0;     // offset of the stored bytes (plain) or of the deflated bytes
    uint64_t length = 0;   // number of those bytes
    bool compressed = false;
};

struct Variable {
    std::string name;
    bool z = false;
    int32_t data_type = 0;
    int32_t num_elems = 1;
    int64_t max_rec = -1;          // last record (0-based) as the descriptor states it
    bool rec_vary = true;
    int num_dims = 0;
    int64_t dim_sizes[kMaxDims] = {};
    bool dim_vary[kMaxDims] = {};
    uint64_t vxr_head = 0;
    int64_t cpr_offset = -1;
    bool compressed = false;
    int32_t type_size = 0;         // bytes per value; 0 for types we cannot convert
    int64_t values_per_record = 0; // logical values per record (every dimension counted)
    int64_t record_bytes = 0;      // stored bytes per record (non-varying dimensions hold one)
    long status = CDF_OK;          // CDF_CORRUPT when the descriptor is inconsistent

    // Index flattened on first use.
    bool index_loaded = false;
    long index_status = CDF_OK;
    std::vector<Segment> segments;   // sorted by first
    size_t last_hit = 0;
    int32_t comp_type = COMP_NONE;
    std::unordered_map<size_t, std::vector<uint8_t>> blocks;  // inflated records, by segment
    size_t last_block = 0;                      // segment of the block read last,
    const std::vector<uint8_t>* last = nullptr; // and that block (nullptr: none)
};

struct Attribute {
    std::string name;
    int32_t scope = 0;
    uint64_t gr_head = 0;
    int32_t num_gr = 0;
};

struct CdfFile {
    std::vector<uint8_t> image;   // the whole (inflated) file, magic numbers included
    bool v3 = true;               // 8-byte offsets and 256-character names
    bool little_endian = false;   // encoding of values
    bool row_major = true;
    std::vector<Variable> vars;   // rVariables, then zVariables
    std::vector<Attribute> attrs;
    uint64_t cache_bytes = 0;     // inflated bytes held by all variables, with their bookkeeping
    uint64_t index_walked = 0;    // index records and entries walked for all variables so far
    uint64_t inflate_asked = 0;   // block sizes asked of the inflater so far
};

// Reads the fields of one record at a checked position. A failed read sets !ok() and returns 0.
class RecordReader {
public:
    // Opens the record at off: its size and type are read and checked against the image.
    RecordReader(const CdfFile& f, uint64_t off) : RecordReader(f.image.data(), f.image.size(), f.v3, off) {}
    // The same in the bytes image[0, size) of a file of that version.
    RecordReader(const uint8_t* image, uint64_t size, bool v3, uint64_t off);
    bool ok() const { return ok_; }
    int32_t type() const { return type_; }
    uint64_t offset() const { return off_; }
    uint64_t size() const { return size_; }
    uint64_t pos() const { return pos_; }   // next field, relative to the record start
    int32_t i32();
    int64_t i64();
    // A file offset or record size: 8 bytes in version 3, 4 before.
    int64_t offset_field();
    // A name field (256 or 64 bytes), cut at its first NUL.
    std::string name();
    void skip(uint64_t n);
    // Start of n bytes at the current position (nullptr when they are not all in the record).
    const uint8_t* bytes(uint64_t n);
    void fail() { ok_ = false; }

private:
    const uint8_t* image_;
    uint64_t image_size_;
    bool v3_;
    uint64_t off_ = 0, size_ = 0, pos_ = 0;
    int32_t type_ = 0;
    bool ok_ = false;
};

// Big-endian fields of the internal records.
inline int32_t be32(const uint8_t* p) {
    return int32_t(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]));
}
inline int64_t be64(const uint8_t* p) {
    return int64_t(uint64_t(uint32_t(be32(p))) << 32 | uint64_t(uint32_t(be32(p + 4))));
}

// Bytes per value of a data type (0 when unknown).
int32_t data_type_size(int32_t data_type);

// Inflates a GZIP stream (or expands zero runs, for RLE) into out. Fails when the data are
// damaged or would exceed max_out bytes; out grows with the data, not with any claimed size,
// and its capacity never exceeds max_out.
bool inflate_gzip(const uint8_t* in, uint64_t n, uint64_t max_out, std::vector<uint8_t>& out);
bool expand_zero_runs(const uint8_t* in, uint64_t n, uint64_t max_out, std::vector<uint8_t>& out);
// The same into out[0, size): fails unless the data give exactly size bytes.
bool inflate_gzip_exact(const uint8_t* in, uint64_t n, uint8_t* out, uint64_t size);
bool expand_zero_runs_exact(const uint8_t* in, uint64_t n, uint8_t* out, uint64_t size);

// Parses the image held in f (descriptors, attributes, variables). Returns a status.
long parse_cdf(CdfFile& f);

// Number (from 1) of the first attribute or variable in list named name, or 0 when there is
// none. Trailing blanks on either name are padding.
template <class Descriptor>
long number_by_name(const std::vector<Descriptor>& list, std::string_view name) {
    const auto trim = [](std::string_view s) {
        while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
        return s;
    };
    name = trim(name);
    for (size_t i = 0; i < list.size(); ++i)
        if (trim(list[i].name) == name) return long(i) + 1;
    return 0;
}

}  // namespace zyr::cdf
