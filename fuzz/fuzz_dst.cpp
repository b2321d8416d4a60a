// Any bytes as a Dst month file: the reader must end with a value or a status, never crash or hang.
#include <cstdint>
#include <cstdio>
#include <string>

#include "common/ftext.h"
#include "geospace/dst.h"
#include "input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string name = zyr::fuzz::scratch_name("dst", ".txt");
    if (!zyr::fuzz::write_input(name, data, size)) return 0;
    zyr::PathText file;
    file = name;
    // The first byte picks the day and hour, so that every row and column is reached.
    const int day = size > 0 ? 1 + data[0] % 31 : 15;
    const int hour = size > 0 ? data[0] % 24 : 12;
    float dst = 0.0f;
    int32_t status = 0;
    zyr::HOURLYDST(2005, 3, day, hour, dst, file, status);
    std::remove(name.c_str());
    return 0;
}
