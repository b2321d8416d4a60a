// A small CDF file writer for test fixtures: version 3 layout, network (big-endian) encoding,
// global text attributes, rVariables and zVariables with plain or GZIP-compressed records.
//
//   CdfWriter w;                                   // rVariables have one dimension of 3
//   w.add_global_text("TITLE", "ACE> Magnetometer Parameters");
//   int t = w.add_variable("Epoch", CDF_EPOCH, {}, false);         // one value per record
//   int b = w.add_variable("BGSM", CDF_REAL4, {3}, false, true);   // 3 per record, GZIP
//   w.append_record(t, {63808473613000.0});
//   w.append_record(b, {-3.794, 2.455, 1.089});
//   w.write(path);
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zyr::test {

class CdfWriter {
public:
    // r_dims: the dimension sizes every rVariable of the file shares.
    explicit CdfWriter(std::vector<long> r_dims = {3});

    // Appends one text entry to the global attribute name (created on first use).
    void add_global_text(const std::string& name, const std::string& text);

    // Adds a variable and returns its handle for append_record. data_type: a code of
    // cdf/cdf.h (numeric types). dims: for a zVariable its dimension sizes; for an rVariable
    // either {} (no varying dimension: one value per record) or the file's r_dims.
    int add_variable(const std::string& name, long data_type, std::vector<long> dims, bool z,
                     bool gzip = false);

    // Appends one record; values in row-major order (last dimension fastest), as many as the
    // variable has per record.
    void append_record(int var, const std::vector<double>& values);

    // Layout choices, to exercise the reader's index handling. Records go into data records
    // of at most records_per_block records each (default: all in one); an index record holds
    // at most fanout entries, further ones going into a chain of index records or, when nested,
    // into a second index level (default: one index record).
    void set_layout(int var, long records_per_block, long fanout, bool nested);
    // Column majority (first dimension varying fastest in storage) instead of row majority.
    void set_column_major(bool column_major) { column_major_ = column_major; }

    // Where records ended up in the last image, for tests that damage them on purpose.
    struct Layout {
        std::vector<uint64_t> vdr;       // descriptor of each variable, by handle
        std::vector<uint64_t> vxr_head;  // first index record of each variable (0: none)
        std::vector<uint64_t> data;      // first data record of each variable (0: none)
    };

    std::vector<uint8_t> image(Layout* layout = nullptr) const;
    // Writes the image to path; false when the file cannot be written.
    bool write(const std::string& path) const;

private:
    struct Var {
        std::string name;
        long type = 0;
        std::vector<long> dims;
        bool z = false, gzip = false, varying = true;
        long per_block = 0, fanout = 0;
        bool nested = false;
        std::vector<std::vector<double>> records;
    };
    struct Attr {
        std::string name;
        std::vector<std::string> entries;
    };
    std::vector<long> r_dims_;
    std::vector<Var> vars_;
    std::vector<Attr> attrs_;
    bool column_major_ = false;
};

}  // namespace zyr::test
