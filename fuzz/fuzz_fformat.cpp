// Any layout and any record: the layout interpreter must end with a result or a status,
// never crash, hang or write outside its destinations.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "common/fformat.h"
#include "common/ftext.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // first line: the layout; the rest: the record
    std::string_view all(reinterpret_cast<const char*>(data), size);
    size_t nl = all.find('\n');
    std::string_view layout = all.substr(0, nl);
    std::string_view record = nl == std::string_view::npos ? std::string_view() : all.substr(nl + 1);
    if (layout.size() > 512 || record.size() > 4096) return 0;

    int i1 = 0, i2 = 0, i3 = 0;
    float r1 = 0.0f;
    double d1 = 0.0;
    zyr::FText<5> t1;
    t1 = "";
    zyr::read_fields(record, layout, i1, r1, t1, d1, i2, i3);
    zyr::read_free(record, i1);
    zyr::read_free(record, r1);
    zyr::read_free(record, d1);

    // values of every kind, some of them taken from the record
    double big = 0.0;
    if (record.size() >= sizeof big) std::memcpy(&big, record.data(), sizeof big);
    std::string out = zyr::fmt(layout, i1, r1, record, big, -7, 1e-300, t1, d1, float(big));
    out += zyr::list_fmt(i1, r1, big, record, d1);
    return out.size() > 100000000 ? 1 : 0;
}
