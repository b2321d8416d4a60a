// Program entry: records the command line and runs the main program.
#include "platform/platform.h"
#include "run/command_line.h"
#include "run/driver.h"

int main(int argc, char** argv) {
    // Before any file is opened: a closed standard stream would make it the next file's.
    zyr::open_closed_standard_streams();
    // The files the caller passed on, before the run opens any of its own: none is written.
    zyr::record_starting_files();
    zyr::set_arguments(argc, argv);
    if (zyr::help_requested()) {
        zyr::print_usage();
        return 0;
    }
    zyr::MAIN();
    return 0;
}
