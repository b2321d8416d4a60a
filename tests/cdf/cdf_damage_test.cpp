// Damaged and hostile files: every one opens with a failure status or reads with failure
// statuses where it is damaged, and none crashes, hangs or reads outside the file (the
// sanitizer build runs these).
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>

#include "cdf/cdf.h"
#include "cdf/cdf_file.h"
#include "fixtures/cdf_writer.h"
#include "support/test_support.h"

// AddressSanitizer keeps freed memory in quarantine and adds shadow memory and redzones, so
// there the peak resident size says nothing about the reader's own use.
#if defined(__SANITIZE_ADDRESS__)
#define ZYR_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZYR_ASAN 1
#endif
#endif
#ifndef ZYR_ASAN
#define ZYR_ASAN 0
#endif

namespace zyr::cdf {
namespace {

using test::CdfWriter;
using Image = std::vector<uint8_t>;

struct ReadTally {
    long ok = 0, failed = 0;
    std::vector<std::pair<long, double>> reads;  // status and value of each read, in order
};

// Reads the first and last records (and one past the last) of every variable, every element
// of those and one past them. Returns how many reads succeeded and failed.
ReadTally read_everything(CdfId id) {
    ReadTally t;
    long n = CDF_get_num_vars(id);
    for (long v = 1; v <= n; ++v) {
        CdfVarInfo info;
        if (CDF_inquire_var(id, v, info) != CDF_OK) { ++t.failed; continue; }
        if (info.data_type == CDF_CHAR || info.data_type == CDF_UCHAR) continue;
        long last = info.last_record, elems = std::min<long>(info.values_per_record, 8);
        for (long r = 1; r <= last + 1; ++r) {
            if (r > 16 && r < last - 15) r = last - 15;
            for (long e = 1; e <= elems + 1; ++e) {
                double x;
                long st = CDF_get_var_value(id, v, r, e, x);
                t.reads.emplace_back(st, x);
                bool expected_failure = r > last || e > info.values_per_record;
                if (expected_failure) {
                    EXPECT_NE(st, CDF_OK);
                } else if (st == CDF_OK) {
                    ++t.ok;
                } else {
                    ++t.failed;
                }
            }
        }
    }
    return t;
}

void put32(Image& b, uint64_t at, int64_t x) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(uint64_t(x) >> (24 - 8 * i));
}
void put64(Image& b, uint64_t at, int64_t x) {
    for (int i = 0; i < 8; ++i) b[at + i] = uint8_t(uint64_t(x) >> (56 - 8 * i));
}
int32_t get32(const Image& b, uint64_t at) {
    return int32_t(uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3]);
}

std::vector<std::pair<std::string, Image>> real_images() {
    std::vector<std::pair<std::string, Image>> out;
    for (const char* f : {"ace/ac_h0_mfi_20230102_v07.cdf", "ace/ac_h0_mfi_00000000_v01.cdf",
                          "structure/rvariable.cdf", "structure/contiguous.cdf",
                          "structure/fragmented.cdf", "structure/a_col_major_cdf.cdf",
                          "structure/a_compressed_cdf.cdf", "structure/a_rle_compressed_cdf.cdf",
                          "structure/ac_h2_sis_20101105_v06.cdf"}) {
        std::string s = test::read_file(test::real_cdf(f));
        EXPECT_FALSE(s.empty()) << f;
        out.emplace_back(f, Image(s.begin(), s.end()));
    }
    return out;
}

// A file with every kind of index the writer makes.
struct Sample {
    Image img;
    CdfWriter::Layout lay;
    enum { kChained, kPacked, kNested, kSingle };
};
Sample sample() {
    CdfWriter w;
    w.add_global_text("TITLE", "ACE> sample");
    int chained = w.add_variable("chained", CDF_REAL8, {}, true);
    int packed = w.add_variable("packed", CDF_REAL4, {3}, true, true);
    int nested = w.add_variable("nested", CDF_INT4, {}, true);
    int single = w.add_variable("single", CDF_REAL8, {}, true);
    w.set_layout(chained, 4, 2, false);
    w.set_layout(nested, 3, 2, true);
    for (int r = 0; r < 20; ++r) {
        w.append_record(chained, {double(r)});
        w.append_record(packed, {double(r), 2.0 * r, 3.0 * r});
        w.append_record(nested, {double(r)});
        w.append_record(single, {double(r)});
    }
    Sample s;
    s.img = w.image(&s.lay);
    return s;
}

TEST(CdfDamage, TruncatedFilesFailCleanly) {
    auto images = real_images();
    images.emplace_back("writer sample", sample().img);
    for (auto& [name, img] : images) {
        SCOPED_TRACE(name);
        std::vector<size_t> cuts;
        for (size_t n = 0; n < std::min<size_t>(img.size(), 700); n += 7) cuts.push_back(n);
        for (size_t k = 1; k < 64; ++k) cuts.push_back(img.size() * k / 64);
        for (size_t back : {1, 2, 8, 100}) if (img.size() > back) cuts.push_back(img.size() - back);
        CdfId whole_id = nullptr;
        ASSERT_EQ(CDF_open_memory(img.data(), img.size(), whole_id), CDF_OK);
        const ReadTally whole = read_everything(whole_id);
        CDF_close(whole_id);
        int unnoticed = 0;  // cuts well inside the file that no read noticed
        for (size_t n : cuts) {
            CdfId id = nullptr;
            long st = CDF_open_memory(img.data(), n, id);
            if (st != CDF_OK) {
                EXPECT_EQ(id, nullptr);
                continue;
            }
            ReadTally t = read_everything(id);
            CDF_close(id);
            // Nothing read from a cut file differs from the whole file: a value is either
            // there or its read fails.
            if (t.reads.size() != whole.reads.size()) {
                EXPECT_GT(t.failed, 0) << "cut at " << n;
                continue;
            }
            for (size_t k = 0; k < t.reads.size(); ++k) {
                if (t.reads[k].first != CDF_OK) continue;
                ASSERT_EQ(whole.reads[k].first, CDF_OK) << "cut at " << n << ", read " << k;
                ASSERT_EQ(std::memcmp(&t.reads[k].second, &whole.reads[k].second, sizeof(double)), 0)
                    << "cut at " << n << ", read " << k;
            }
            if (n + 1024 < img.size() && t.failed == 0) ++unnoticed;
        }
        EXPECT_EQ(unnoticed, 0);
    }
}

TEST(CdfDamage, FlippedBytesNeverCrash) {
    auto images = real_images();
    images.emplace_back("writer sample", sample().img);
    uint64_t state = 0x9E3779B97F4A7C15ull;
    auto next = [&state] {
        state ^= state << 13; state ^= state >> 7; state ^= state << 17;
        return state;
    };
    for (auto& [name, img] : images) {
        SCOPED_TRACE(name);
        if (img.size() < 16) continue;
        for (int trial = 0; trial < 150; ++trial) {
            Image bad = img;
            int flips = 1 + int(next() % 4);
            for (int k = 0; k < flips; ++k) {
                // Half the flips hit the first kilobyte, where the descriptors are.
                size_t span = (next() & 1) ? std::min<size_t>(bad.size(), 1024) : bad.size();
                size_t at = size_t(next() % span);
                bad[at] = (next() & 1) ? uint8_t(bad[at] ^ (1u << (next() % 8))) : uint8_t(next());
            }
            CdfId id = nullptr;
            if (CDF_open_memory(bad.data(), bad.size(), id) != CDF_OK) continue;
            read_everything(id);
            FText<100> text;
            CDF_get_attr_gentry(id, CDF_get_attr_num(id, "TITLE"), 1, text);
            CDF_close(id);
        }
    }
}

// Hand-made damage to the sample: each case gives the status stated.
TEST(CdfDamage, HostileStructures) {
    const Sample base = sample();
    const auto& L = base.lay;
    struct Case {
        const char* what;
        std::function<void(Image&)> damage;
        long open_status;   // expected status of the open
        int var;            // variable read when the open succeeds
        long read_status;   // expected status reading its record 1 element 1
        bool shape_damaged = false;  // else the variable keeps its values per record
    };
    auto vxr_entries = [](const Image& b, uint64_t vxr) { return uint64_t(get32(b, vxr + 20)); };
    const uint64_t gdr = 8 + 312;
    const Case cases[] = {
        {"index chain loops back", [&](Image& b) {
             put64(b, L.vxr_head[0] + 12, int64_t(L.vxr_head[0]));
         }, CDF_OK, Sample::kChained, CDF_CORRUPT},
        {"index entry points to its own record", [&](Image& b) {
             uint64_t n = vxr_entries(b, L.vxr_head[2]);
             put64(b, L.vxr_head[2] + 28 + 8 * n, int64_t(L.vxr_head[2]));
         }, CDF_OK, Sample::kNested, CDF_CORRUPT},
        {"index entry beyond the file", [&](Image& b) {
             uint64_t n = vxr_entries(b, L.vxr_head[3]);
             put64(b, L.vxr_head[3] + 28 + 8 * n, int64_t(1) << 40);
         }, CDF_OK, Sample::kSingle, CDF_CORRUPT},
        {"index uses more entries than it has", [&](Image& b) {
             put32(b, L.vxr_head[3] + 24, get32(b, L.vxr_head[3] + 20) + 1);
         }, CDF_OK, Sample::kSingle, CDF_CORRUPT},
        {"index entry ends before it starts", [&](Image& b) { put32(b, L.vxr_head[3] + 28, 25); },
         CDF_OK, Sample::kSingle, CDF_CORRUPT},
        {"index points at a descriptor", [&](Image& b) {
             uint64_t n = vxr_entries(b, L.vxr_head[3]);
             put64(b, L.vxr_head[3] + 28 + 8 * n, int64_t(L.vdr[0]));
         }, CDF_OK, Sample::kSingle, CDF_CORRUPT},
        {"compressed data damaged", [&](Image& b) {
             for (int k = 0; k < 16; ++k) b[L.data[1] + 40 + k] ^= 0x5A;
         }, CDF_OK, Sample::kPacked, CDF_CORRUPT},
        {"compressed records longer than the index entry", [&](Image& b) {
             uint64_t n = vxr_entries(b, L.vxr_head[1]);
             put32(b, L.vxr_head[1] + 28 + 4 * n, 0);
         }, CDF_OK, Sample::kPacked, CDF_CORRUPT},
        {"compressed size beyond its record", [&](Image& b) { put64(b, L.data[1] + 16, int64_t(1) << 33); },
         CDF_OK, Sample::kPacked, CDF_CORRUPT},
        {"variable without compression record", [&](Image& b) { put64(b, L.vdr[1] + 72, -1); },
         CDF_OK, Sample::kPacked, CDF_CORRUPT},
        {"huge dimension", [&](Image& b) { put32(b, L.vdr[1] + 344, 0x7FFFFFFF); },
         CDF_OK, Sample::kPacked, CDF_CORRUPT, true},
        {"VAX encoding", [&](Image& b) { put32(b, 36, 3); }, CDF_UNSUPPORTED, 0, 0},
        {"Alpha VMS D-float encoding", [&](Image& b) { put32(b, 36, 14); }, CDF_UNSUPPORTED, 0, 0},
        {"multi-file", [&](Image& b) { put32(b, 40, 1); }, CDF_UNSUPPORTED, 0, 0},
        {"global descriptor beyond the file", [&](Image& b) { put64(b, 20, int64_t(1) << 35); },
         CDF_CORRUPT, 0, 0},
        {"absurd variable count", [&](Image& b) { put32(b, gdr + 60, 0x7FFFFFFF); }, CDF_CORRUPT, 0, 0},
        {"variable chain cut", [&](Image& b) { put64(b, L.vdr[1] + 12, 0); }, CDF_CORRUPT, 0, 0},
        {"variable chain loops", [&](Image& b) { put64(b, L.vdr[1] + 12, int64_t(L.vdr[0])); },
         CDF_OK, Sample::kChained, CDF_OK},   // a loop within the stated count reads twice, harmlessly
        {"record size field negative", [&](Image& b) { put64(b, L.vdr[2], -400); }, CDF_CORRUPT, 0, 0},
        {"second magic number unknown", [&](Image& b) { put32(b, 4, 0x12345678); }, CDF_NOT_A_CDF, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Image img = base.img;
        c.damage(img);
        CdfId id = nullptr;
        ASSERT_EQ(CDF_open_memory(img.data(), img.size(), id), c.open_status);
        if (c.open_status != CDF_OK) {
            EXPECT_EQ(id, nullptr);
            continue;
        }
        double x;
        long v = CDF_get_var_num(id, c.var == 0   ? "chained"
                                      : c.var == 1 ? "packed"
                                      : c.var == 2 ? "nested"
                                                   : "single");
        EXPECT_EQ(CDF_get_var_value(id, v, 1, 1, x), c.read_status);
        // A failure must come from the damage, not from a descriptor spoilt beside it.
        if (!c.shape_damaged) {
            CdfVarInfo info;
            ASSERT_EQ(CDF_inquire_var(id, v, info), CDF_OK);
            EXPECT_EQ(info.values_per_record, c.var == Sample::kPacked ? 3 : 1);
        }
        read_everything(id);
        CDF_close(id);
    }
}

// A VVR that holds fewer records than the index and descriptor claim: the records past its end
// fail, those in it read.
TEST(CdfDamage, RecordsPastTheirDataRecord) {
    Sample s = sample();
    const auto& L = s.lay;
    uint64_t n = uint64_t(get32(s.img, L.vxr_head[3] + 20));
    put32(s.img, L.vxr_head[3] + 28 + 4 * n, 99);  // last record of the entry
    put32(s.img, L.vdr[3] + 24, 99);                // last record of the variable
    CdfId id = nullptr;
    ASSERT_EQ(CDF_open_memory(s.img.data(), s.img.size(), id), CDF_OK);
    long v = CDF_get_var_num(id, "single");
    double x;
    EXPECT_EQ(CDF_get_var_value(id, v, 20, 1, x), CDF_OK);
    EXPECT_EQ(x, 19);
    EXPECT_EQ(CDF_get_var_value(id, v, 21, 1, x), CDF_NO_SUCH_RECORD);
    EXPECT_EQ(CDF_get_var_value(id, v, 100, 1, x), CDF_NO_SUCH_RECORD);
    EXPECT_EQ(CDF_get_var_value(id, v, 101, 1, x), CDF_NO_SUCH_RECORD);
    CDF_close(id);
}

// Index records nested ever deeper above one data record: moderate depths read, a depth no
// real file has is refused.
TEST(CdfDamage, IndexDepthGuard) {
    for (int depth : {3, 12, 40}) {
        SCOPED_TRACE(depth);
        Sample s = sample();
        const auto& L = s.lay;
        uint64_t n = uint64_t(get32(s.img, L.vxr_head[3] + 20));
        int64_t target = int64_t(L.data[3]);
        for (int k = 0; k < depth; ++k) {
            uint64_t at = s.img.size();
            s.img.resize(at + 28 + 16);
            put64(s.img, at, 28 + 16);
            put32(s.img, at + 8, 6);
            put64(s.img, at + 12, 0);
            put32(s.img, at + 20, 1);
            put32(s.img, at + 24, 1);
            put32(s.img, at + 28, 0);
            put32(s.img, at + 32, 19);
            put64(s.img, at + 36, target);
            target = int64_t(at);
        }
        (void)n;
        put64(s.img, L.vdr[3] + 28, target);
        CdfId id = nullptr;
        ASSERT_EQ(CDF_open_memory(s.img.data(), s.img.size(), id), CDF_OK);
        double x = -1;
        long st = CDF_get_var_value(id, CDF_get_var_num(id, "single"), 20, 1, x);
        if (depth <= 12) {
            EXPECT_EQ(st, CDF_OK);
            EXPECT_EQ(x, 19);
        } else {
            EXPECT_EQ(st, CDF_CORRUPT);
        }
        CDF_close(id);
    }
}

// A gzip stream of body followed by pad zero bytes, fed to the compressor in pieces so that a
// large pad costs no memory here.
Image gzip_padded(const Image& body, uint64_t pad) {
    Image packed;
    const Image zeros(std::min<uint64_t>(pad, 1u << 20), 0);
    z_stream zs{};
    deflateInit2(&zs, 6, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    uint8_t buf[1 << 16];
    auto pump = [&](const uint8_t* p, uint64_t n, int flush) {
        zs.next_in = const_cast<uint8_t*>(p);
        zs.avail_in = uInt(n);
        do {
            zs.next_out = buf;
            zs.avail_out = sizeof buf;
            deflate(&zs, flush);
            packed.insert(packed.end(), buf, buf + (sizeof buf - zs.avail_out));
        } while (zs.avail_out == 0);
    };
    pump(body.data(), body.size(), Z_NO_FLUSH);
    for (uint64_t left = pad; left > 0;) {
        uint64_t n = std::min<uint64_t>(left, zeros.size());
        pump(zeros.data(), n, Z_NO_FLUSH);
        left -= n;
    }
    pump(nullptr, 0, Z_FINISH);
    deflateEnd(&zs);
    return packed;
}

// Whole-file compression around a writer image followed by pad zero bytes: the right size opens,
// a wrong claim does not.
Image compress_whole(const Image& plain, bool rle, int64_t size_delta, uint64_t pad = 0) {
    Image body(plain.begin() + 8, plain.end()), packed;
    const uint64_t body_size = body.size() + pad;
    if (rle) {
        for (size_t i = 0; i < body.size();) {
            if (body[i] != 0) { packed.push_back(body[i++]); continue; }
            size_t run = 0;
            while (i + run < body.size() && body[i + run] == 0 && run < 256) ++run;
            packed.push_back(0);
            packed.push_back(uint8_t(run - 1));
            i += run;
        }
        for (uint64_t left = pad; left > 0;) {
            uint64_t run = std::min<uint64_t>(left, 256);
            packed.push_back(0);
            packed.push_back(uint8_t(run - 1));
            left -= run;
        }
    } else {
        packed = gzip_padded(body, pad);
    }
    Image out(8 + 32 + packed.size() + 28);
    put32(out, 0, int64_t(0xCDF30001u));
    put32(out, 4, int64_t(0xCCCC0001u));
    uint64_t cpr = 8 + 32 + packed.size();
    put64(out, 8, int64_t(32 + packed.size()));
    put32(out, 16, 10);
    put64(out, 20, int64_t(cpr));
    put64(out, 28, int64_t(body_size) + size_delta);
    put32(out, 36, 0);
    std::copy(packed.begin(), packed.end(), out.begin() + 40);
    put64(out, cpr, 28);
    put32(out, cpr + 8, 11);
    put32(out, cpr + 12, rle ? 1 : 5);
    put32(out, cpr + 16, 0);
    put32(out, cpr + 20, 1);
    put32(out, cpr + 24, rle ? 0 : 6);
    return out;
}

TEST(CdfDamage, WholeFileCompressionSizeClaims) {
    const Image plain = sample().img;
    for (bool rle : {false, true}) {
        SCOPED_TRACE(rle ? "RLE" : "GZIP");
        for (int64_t delta : {int64_t(0), int64_t(1), int64_t(-1), int64_t(1) << 40}) {
            Image img = compress_whole(plain, rle, delta);
            CdfId id = nullptr;
            long st = CDF_open_memory(img.data(), img.size(), id);
            if (delta != 0) {
                EXPECT_EQ(st, CDF_CORRUPT) << delta;
                continue;
            }
            ASSERT_EQ(st, CDF_OK);
            double x;
            ASSERT_EQ(CDF_get_var_value(id, CDF_get_var_num(id, "packed"), 20, 3, x), CDF_OK);
            EXPECT_EQ(x, 57);
            CDF_close(id);
        }
    }
}

// One zVariable whose descriptor chain names it vars times over, with one index record of
// entries entries that all point to one data record: a plain one, or (zeros > 0) a compressed
// one that inflates to that many zero bytes and claims records enough for them.
Image shared_index(int entries, uint64_t zeros, int vars) {
    CdfWriter w;
    int x = w.add_variable("x", CDF_REAL4, {3}, true, zeros > 0);
    w.append_record(x, {1, 2, 3});
    CdfWriter::Layout L;
    Image b = w.image(&L);
    const uint64_t vdr = L.vdr[0], gdr = 8 + 312;
    uint64_t data = L.data[0];
    int64_t last = 0;
    if (zeros > 0) {
        Image packed = gzip_padded({}, zeros);
        data = b.size();
        b.resize(data + 24 + packed.size());
        put64(b, data, int64_t(24 + packed.size()));
        put32(b, data + 8, 13);
        put32(b, data + 12, 0);
        put64(b, data + 16, int64_t(packed.size()));
        std::copy(packed.begin(), packed.end(), b.begin() + int64_t(data) + 24);
        last = int64_t(zeros / 12);
    }
    const uint64_t vxr = b.size(), n = uint64_t(entries);
    b.resize(vxr + 28 + 16 * n);
    put64(b, vxr, int64_t(28 + 16 * n));
    put32(b, vxr + 8, 6);
    put64(b, vxr + 12, 0);
    put32(b, vxr + 20, entries);
    put32(b, vxr + 24, entries);
    for (uint64_t k = 0; k < n; ++k) {
        put32(b, vxr + 28 + 4 * k, 0);
        put32(b, vxr + 28 + 4 * n + 4 * k, last);
        put64(b, vxr + 28 + 8 * n + 8 * k, int64_t(data));
    }
    put32(b, vdr + 24, last);                // last record
    put64(b, vdr + 28, int64_t(vxr));        // index head
    put64(b, vdr + 12, int64_t(vdr));        // next descriptor: itself
    put32(b, gdr + 60, vars);                // zVariables
    return b;
}

struct Measured {
    long open_status = 1;
    double open_seconds = 0;
    long peak_kib = -1;   // peak resident size of the process, KiB
};

// Opens path in a child process, reads records 1 and 2 of every variable in turn (as the ACE
// readers read several variables record by record) and closes. The child's peak resident size
// is what the test program held at the fork plus what this file cost.
Measured open_in_child(const std::string& path) {
    int fd[2];
    if (pipe(fd) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
        close(fd[0]);
        Measured m;
        auto t0 = std::chrono::steady_clock::now();
        CdfId id = nullptr;
        m.open_status = CDF_open(path, id);
        m.open_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (id) {
            long n = CDF_get_num_vars(id);
            for (long r = 1; r <= 2; ++r) {
                for (long v = 1; v <= n; ++v) {
                    double x;
                    CDF_get_var_value(id, v, r, 1, x);
                }
            }
            CDF_close(id);
        }
        ssize_t put = write(fd[1], &m, sizeof m);
        _exit(put == ssize_t(sizeof m) ? 0 : 1);
    }
    close(fd[1]);
    Measured m;
    ssize_t got = pid > 0 ? read(fd[0], &m, sizeof m) : 0;
    close(fd[0]);
    int status = 0;
    rusage ru{};
    if (pid < 0 || wait4(pid, &status, 0, &ru) != pid || got != ssize_t(sizeof m) ||
        !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return Measured{};
    m.peak_kib = ru.ru_maxrss;
    return m;
}

// Files that inflate or index far beyond any real file (a real daily file is under 10 MB):
// each is opened or refused promptly, and the process never holds more than 600 MB.
TEST(CdfDamage, PeakMemoryOfHostileFiles) {
    const Image plain = sample().img;
    const uint64_t to_cap = kMaxImageBytes - plain.size();        // inflates to the largest image
    const uint64_t to_gib = (uint64_t(1) << 30) - plain.size();   // inflates to 1 GiB
    struct Case {
        const char* what;
        std::function<Image()> make;
        long open_status;
    };
    const Case cases[] = {
        {"GZIP whole file inflating to the largest image", [&] { return compress_whole(plain, false, 0, to_cap); },
         CDF_OK},
        {"zero-run whole file inflating to the largest image", [&] { return compress_whole(plain, true, 0, to_cap); },
         CDF_OK},
        {"GZIP whole file of 1 MB inflating to 1 GiB", [&] { return compress_whole(plain, false, 0, to_gib); },
         CDF_CORRUPT},
        {"one index of 20000 entries shared by 900 variables", [] { return shared_index(20000, 0, 900); }, CDF_OK},
        {"compressed records of 4 variables inflating to 256 MiB", [] { return shared_index(1, 256u << 20, 4); },
         CDF_OK},
        {"all at once: the largest image, most variables, one index of compressed records", [] {
             Image b = shared_index(60, 16u << 20, int(kMaxDescriptors));
             return compress_whole(b, false, 0, kMaxImageBytes - b.size());
         }, CDF_OK},
    };
    const std::string dir = test::make_temp_dir("cdf-memory");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir + "/hostile.cdf";
        {
            const Image img = c.make();
            std::FILE* f = std::fopen(path.c_str(), "wb");
            ASSERT_NE(f, nullptr);
            ASSERT_EQ(std::fwrite(img.data(), 1, img.size(), f), img.size());
            ASSERT_EQ(std::fclose(f), 0);
            std::printf("%s: %.1f MB file\n", c.what, double(img.size()) / 1e6);
        }
        Measured m = open_in_child(path);
        ASSERT_GE(m.peak_kib, 0) << "child did not report";
        EXPECT_EQ(m.open_status, c.open_status);
        std::printf("%s: open %.3f s, peak resident %.0f MB\n", c.what, m.open_seconds,
                    double(m.peak_kib) * 1024 / 1e6);
#if !ZYR_ASAN
        EXPECT_LT(double(m.peak_kib) * 1024, 600e6);
#endif
    }
}

}  // namespace
}  // namespace zyr::cdf
