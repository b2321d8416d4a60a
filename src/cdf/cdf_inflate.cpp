// Decompression of compressed variable records and whole files: GZIP through zlib and the
// zero-run encoding. Output grows with the data actually decoded, up to a caller's limit.
#include <zlib.h>

#include <algorithm>

#include "cdf/cdf_file.h"

namespace zyr::cdf {

// Reads: n bytes at in (a gzip or zlib stream). Sets: out to the inflated bytes.
// Returns false on damaged data, a stream that does not end, or more than max_out bytes.
bool inflate_gzip(const uint8_t* in, uint64_t n, uint64_t max_out, std::vector<uint8_t>& out) {
    out.clear();
    z_stream zs{};
    if (inflateInit2(&zs, 15 + 32) != Z_OK) return false;  // 15 + 32: gzip or zlib header
    bool good = false;
    uint64_t fed = 0;
    size_t have = 0;
    out.resize(size_t(std::min<uint64_t>(max_out, std::max<uint64_t>(4096, n * 4))));
    for (;;) {
        if (zs.avail_in == 0 && fed < n) {
            uInt chunk = uInt(std::min<uint64_t>(n - fed, 1u << 30));
            zs.next_in = const_cast<Bytef*>(in + fed);
            zs.avail_in = chunk;
            fed += chunk;
        }
        if (have == out.size()) {
            if (out.size() >= max_out) break;  // more data than allowed
            out.resize(size_t(std::min<uint64_t>(max_out, uint64_t(out.size()) * 2)));
        }
        uInt room = uInt(std::min<uint64_t>(out.size() - have, 1u << 30));
        zs.next_out = out.data() + have;
        zs.avail_out = room;
        int rc = inflate(&zs, Z_NO_FLUSH);
        have += room - zs.avail_out;
        if (rc == Z_STREAM_END) { good = true; break; }
        if (rc != Z_OK) {
            // Z_BUF_ERROR with input left means only that the output was full.
            if (rc == Z_BUF_ERROR && zs.avail_out == 0) continue;
            break;
        }
        if (zs.avail_in == 0 && fed >= n && zs.avail_out != 0) break;  // input ended early
    }
    inflateEnd(&zs);
    out.resize(good ? have : 0);
    return good;
}

// Reads: n bytes at in, where a zero byte followed by a count c stands for c + 1 zero bytes.
// Sets: out to the expanded bytes. Returns false on a cut run or more than max_out bytes.
bool expand_zero_runs(const uint8_t* in, uint64_t n, uint64_t max_out, std::vector<uint8_t>& out) {
    out.clear();
    for (uint64_t i = 0; i < n; ++i) {
        if (in[i] != 0) {
            if (out.size() >= max_out) return false;
            out.push_back(in[i]);
            continue;
        }
        if (i + 1 >= n) return false;
        uint64_t run = uint64_t(in[++i]) + 1;
        if (out.size() + run > max_out) return false;
        out.insert(out.end(), size_t(run), uint8_t(0));
    }
    return true;
}

}  // namespace zyr::cdf
