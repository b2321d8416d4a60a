// Any bytes as an ACE magnetometer and solar-wind file: both readers must end with a status and
// keep the series within their slots, never crash or hang.
#include <cstdint>
#include <cstdio>
#include <string>

#include "common/blocks_geospace.h"
#include "common/ftext.h"
#include "geospace/ace_readers.h"
#include "input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string name = zyr::fuzz::scratch_name("ace", ".cdf");
    if (!zyr::fuzz::write_input(name, data, size)) return 0;
    zyr::PathText file;
    file = name;
    int32_t status = 0;
    // Nearly full series, so that a file with many records meets the end of the slots.
    zyr::IMF_SERIES.N_IMF = zyr::kSeriesSlots - 50;
    zyr::SW_SERIES.N_SW = zyr::kSeriesSlots - 50;
    zyr::READ_CDF_MFI(2005, 74, file, zyr::IMF_SERIES, status);
    zyr::READ_CDF_SWE(2005, 74, file, zyr::SW_SERIES, status);
    std::remove(name.c_str());
    return 0;
}
