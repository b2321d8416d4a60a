// Program entry: records the command line and runs the main program.
#include "platform/platform.h"
#include "run/driver.h"

int main(int argc, char** argv) {
    zyr::set_arguments(argc, argv);
    zyr::MAIN();
    return 0;
}
