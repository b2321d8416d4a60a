// Decompression of compressed variable records and whole files: GZIP through zlib and the
// zero-run encoding. Output grows with the data actually decoded, up to a caller's limit, or
// fills a buffer of the size the file states.
#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "cdf/cdf_file.h"

namespace zyr::cdf {

namespace {

// Reads: n bytes at in (a gzip or zlib stream). Sets: out[0, have) to the inflated bytes; when
// out[0, size) is full, more(out, size) may give a larger buffer (keeping the bytes) or refuse.
// Returns true when the stream ends with no byte beyond what the buffers held.
template <class More>
bool inflate_stream(const uint8_t* in, uint64_t n, uint8_t* out, uint64_t size, More more, uint64_t& have) {
    have = 0;
    z_stream zs{};
    if (inflateInit2(&zs, 15 + 32) != Z_OK) return false;  // 15 + 32: gzip or zlib header
    bool good = false;
    uint64_t fed = 0;
    uint8_t spare = 0;  // room for one byte past a full buffer: the stream must not give it
    for (;;) {
        if (zs.avail_in == 0 && fed < n) {
            uInt chunk = uInt(std::min<uint64_t>(n - fed, 1u << 30));
            zs.next_in = const_cast<Bytef*>(in + fed);
            zs.avail_in = chunk;
            fed += chunk;
        }
        const bool full = have == size && !more(out, size);
        uInt room = full ? 1 : uInt(std::min<uint64_t>(size - have, 1u << 30));
        zs.next_out = full ? &spare : out + have;
        zs.avail_out = room;
        int rc = inflate(&zs, Z_NO_FLUSH);
        const uint64_t got = room - zs.avail_out;
        if (full && got > 0) break;  // more data than allowed
        have += got;
        if (rc == Z_STREAM_END) { good = true; break; }
        if (rc != Z_OK) {
            // Z_BUF_ERROR with input left means only that the output was full.
            if (rc == Z_BUF_ERROR && zs.avail_out == 0 && !full) continue;
            break;
        }
        if (zs.avail_in == 0 && fed >= n && zs.avail_out != 0) break;  // input ended early
    }
    inflateEnd(&zs);
    return good;
}

// Reads: n bytes of zero runs at in (a zero byte followed by a count c stands for c + 1 zero
// bytes). Sets: length to their expanded size. Returns false on a cut run or more than max_out.
bool zero_runs_length(const uint8_t* in, uint64_t n, uint64_t max_out, uint64_t& length) {
    length = 0;
    for (uint64_t i = 0; i < n; ++i) {
        length += in[i] != 0 ? 1 : (i + 1 < n ? uint64_t(in[++i]) + 1 : max_out + 1);
        if (length > max_out) return false;
    }
    return true;
}

// Reads: n bytes of zero runs at in, checked by zero_runs_length. Sets: out to their expansion.
void expand_runs(const uint8_t* in, uint64_t n, uint8_t* out) {
    for (uint64_t i = 0; i < n; ++i) {
        if (in[i] != 0) {
            *out++ = in[i];
            continue;
        }
        size_t run = size_t(in[++i]) + 1;
        std::memset(out, 0, run);
        out += run;
    }
}

}  // namespace

// Reads: n bytes at in (a gzip or zlib stream). Sets: out to the inflated bytes.
// Returns false on damaged data, a stream that does not end, or more than max_out bytes.
bool inflate_gzip(const uint8_t* in, uint64_t n, uint64_t max_out, std::vector<uint8_t>& out) {
    // Room is doubled as the data come, reserved exactly so that the capacity stays in bounds.
    std::vector<uint8_t>().swap(out);
    const uint64_t first = std::min<uint64_t>(max_out, std::max<uint64_t>(4096, n * 4));
    out.reserve(size_t(first));
    out.resize(size_t(first));
    auto more = [&](uint8_t*& buf, uint64_t& size) {
        if (size >= max_out) return false;
        size_t bigger = size_t(std::min<uint64_t>(max_out, size * 2));
        out.reserve(bigger);
        out.resize(bigger);
        buf = out.data();
        size = out.size();
        return true;
    };
    uint64_t have = 0;
    bool good = inflate_stream(in, n, out.data(), out.size(), more, have);
    if (good) out.resize(size_t(have));
    else std::vector<uint8_t>().swap(out);
    return good;
}

bool inflate_gzip_exact(const uint8_t* in, uint64_t n, uint8_t* out, uint64_t size) {
    uint64_t have = 0;
    auto none = [](uint8_t*&, uint64_t&) { return false; };
    return inflate_stream(in, n, out, size, none, have) && have == size;
}

// Reads: n bytes of zero runs at in. Sets: out to the expanded bytes. Returns false on a cut
// run or more than max_out bytes.
bool expand_zero_runs(const uint8_t* in, uint64_t n, uint64_t max_out, std::vector<uint8_t>& out) {
    std::vector<uint8_t>().swap(out);
    uint64_t length = 0;
    if (!zero_runs_length(in, n, max_out, length)) return false;
    out.resize(size_t(length));
    expand_runs(in, n, out.data());
    return true;
}

bool expand_zero_runs_exact(const uint8_t* in, uint64_t n, uint8_t* out, uint64_t size) {
    uint64_t length = 0;
    if (!zero_runs_length(in, n, size, length) || length != size) return false;
    expand_runs(in, n, out);
    return true;
}

}  // namespace zyr::cdf
