#include "run/driver.h"

namespace zyr {

void MAIN() {
    int32_t exit_code = 0;
    ZYR_NH(exit_code);
}

void ZYR_NH(int32_t& /*EXIT_CODE*/) {}

}  // namespace zyr
