// Writes a geospace data folder for one date: the month's Dst file and quiet-time ACE magnetometer
// and solar-wind files of the day (and of the previous day with --previous-day).
//   make_geospace ROOT YEAR MONTH DAY [CADENCE_S] [--previous-day]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fixtures/geospace_fixtures.h"

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: make_geospace ROOT YEAR MONTH DAY [CADENCE_S] [--previous-day]\n");
        return 2;
    }
    const int year = std::atoi(argv[2]), month = std::atoi(argv[3]), day = std::atoi(argv[4]);
    int cadence = 64;
    bool previous = false;
    for (int i = 5; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--previous-day") previous = true;
        else cadence = std::atoi(argv[i]);
    }
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > zyr::test::days_in_month(year, month) ||
        cadence < 1) {
        std::fprintf(stderr, "make_geospace: bad date or cadence\n");
        return 2;
    }
    if (!zyr::test::make_geospace_day(argv[1], year, month, day, cadence, previous)) {
        std::fprintf(stderr, "make_geospace: cannot write under %s\n", argv[1]);
        return 1;
    }
    return 0;
}
