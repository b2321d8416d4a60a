// Finding the data files of a date, the day of year and the previous day's file names.
#include <gtest/gtest.h>

#include <string>

#include "common/blocks_run.h"
#include "geospace/file_discovery.h"
#include "geospace_test_util.h"

namespace zyr {
namespace {

struct Discovery {
    int32_t exit_code;
    std::string dst, imf, sw;
};

Discovery discover(const std::string& geospace_dir, int32_t exit_code = 0) {
    RUN_FILES_BLOCK.GEOSPACE_DIR = geospace_dir;
    RUN_FILES_BLOCK.DST_FILE = "untouched";
    GET_DEFAULT_FNAMES(exit_code);
    const auto& rf = RUN_FILES_BLOCK;
    return {exit_code, rf.DST_FILE.fs_name(), rf.IMF_FILE.fs_name(), rf.SW_FILE.fs_name()};
}

TEST(FileDiscovery, ExactNamesForADate) {
    const std::string root = test::make_temp_dir("gs_names");
    const std::string dir = test::month_dir(root, 2005, 3);
    for (const char* f : {"Dst2005-03.txt", "ac_h0_mfi_20050307_v04.cdf", "ac_h0_swe_20050307_v06.cdf",
                          "ac_h0_mfi_20050308_v04.cdf", "ac_h0_mfi_20050307.cdf"})
        test::write_file(dir + "/" + f, "x");
    test::set_observation(2005, 3, 7);
    const Discovery d = discover(root);
    EXPECT_EQ(d.exit_code, 0);
    EXPECT_EQ(d.dst, dir + "/Dst2005-03.txt");
    EXPECT_EQ(d.imf, dir + "/ac_h0_mfi_20050307_v04.cdf");
    EXPECT_EQ(d.sw, dir + "/ac_h0_swe_20050307_v06.cdf");
}

TEST(FileDiscovery, LastVersionByNameWins) {
    const std::string root = test::make_temp_dir("gs_versions");
    const std::string dir = test::month_dir(root, 2005, 3);
    for (const char* f : {"Dst2005-03.txt", "ac_h0_mfi_20050307_v05.cdf", "ac_h0_mfi_20050307_v04.cdf",
                          "ac_h0_swe_20050307_v10.cdf", "ac_h0_swe_20050307_v09.cdf"})
        test::write_file(dir + "/" + f, "x");
    test::set_observation(2005, 3, 7);
    const Discovery d = discover(root + "   ");  // trailing blanks of the argument are not part of it
    EXPECT_EQ(d.imf, dir + "/ac_h0_mfi_20050307_v05.cdf");
    EXPECT_EQ(d.sw, dir + "/ac_h0_swe_20050307_v10.cdf");
    // Nor do leading blanks reach the file system.
    const Discovery lead = discover("  " + root);
    EXPECT_EQ(lead.exit_code, 0);
    EXPECT_EQ(lead.dst, dir + "/Dst2005-03.txt");
    EXPECT_EQ(lead.imf, dir + "/ac_h0_mfi_20050307_v05.cdf");
    EXPECT_EQ(lead.sw, dir + "/ac_h0_swe_20050307_v10.cdf");
}

TEST(FileDiscovery, MissingDataSetsTheExitCode) {
    const std::string root = test::make_temp_dir("gs_missing");
    const std::string dir = test::month_dir(root, 2005, 3);
    test::write_file(dir + "/ac_h0_mfi_20050307_v04.cdf", "x");
    test::set_observation(2005, 3, 7);

    // No Dst file: 8, the file name is left as it was; a missing solar-wind file leaves a blank name.
    Discovery d = discover(root);
    EXPECT_EQ(d.exit_code, 8);
    EXPECT_EQ(d.dst, "untouched");
    EXPECT_EQ(d.imf, dir + "/ac_h0_mfi_20050307_v04.cdf");
    EXPECT_EQ(d.sw, "");

    // No month folder: 18, whatever the exit code was.
    test::set_observation(2005, 4, 7);
    EXPECT_EQ(discover(root).exit_code, 18);
    EXPECT_EQ(discover(root, 40).exit_code, 18);

    // An unset folder argument: NUL characters, alone or after a name.
    test::set_observation(2005, 3, 7);
    RUN_FILES_BLOCK.GEOSPACE_DIR.clear_nul();
    int32_t code = 0;
    GET_DEFAULT_FNAMES(code);
    EXPECT_EQ(code, 18);
    EXPECT_EQ(discover(std::string(1, '\0')).exit_code, 18);
    EXPECT_EQ(discover(root + std::string(1, '\0')).exit_code, 18);

    // The existing code stays when the discovery finds everything it needs.
    test::write_file(dir + "/Dst2005-03.txt", "x");
    EXPECT_EQ(discover(root, 40).exit_code, 40);
}

TEST(FileDiscovery, FolderPathsOfAnyLengthFindTheirFiles) {
    // 90, 105 and 115 characters once lost the ACE files, the Dst file and the month folder.
    for (size_t length : {90, 105, 115, 1200, 4000}) {
        const std::string root = test::make_temp_dir_of_length("gs_long", length);
        if (root.empty()) GTEST_SKIP() << "the temporary folder's path is too long";
        ASSERT_EQ(root.size(), length);
        const std::string dir = test::month_dir(root, 2005, 3);
        for (const char* f : {"Dst2005-03.txt", "ac_h0_mfi_20050301_v04.cdf", "ac_h0_swe_20050301_v06.cdf"})
            test::write_file(dir + "/" + f, "x");
        test::set_observation(2005, 3, 1);
        const Discovery d = discover(root);
        EXPECT_EQ(d.exit_code, 0) << length;
        EXPECT_EQ(d.dst, dir + "/Dst2005-03.txt") << length;
        EXPECT_EQ(d.imf, dir + "/ac_h0_mfi_20050301_v04.cdf") << length;
        EXPECT_EQ(d.sw, dir + "/ac_h0_swe_20050301_v06.cdf") << length;

        // The previous day's file of an early hour, in its own month folder.
        const std::string feb = test::month_dir(root, 2005, 2);
        test::write_file(feb + "/ac_h0_mfi_20050228_v05.cdf", "x");
        PathText name = RUN_FILES_BLOCK.IMF_FILE;
        int32_t year = 0, doy = 0;
        previous_day_file(name, year, doy);
        EXPECT_EQ(name.fs_name(), feb + "/ac_h0_mfi_20050228_v05.cdf") << length;
    }
}

TEST(FileDiscovery, DayOfYear) {
    struct Case { int y, m, d, doy; };
    const Case cases[] = {{2001, 12, 31, 365}, {2000, 3, 1, 61},  {2004, 12, 31, 366}, {2005, 1, 1, 1},
                          {2005, 3, 1, 60},    {2004, 2, 29, 60}, {2005, 9, 30, 273},  {2005, 11, 30, 334},
                          {2005, 10, 31, 304}, {2005, 8, 31, 243}};
    for (const auto& c : cases) {
        int32_t doy = 0;
        DAYNO(c.y, c.m, c.d, doy);
        EXPECT_EQ(doy, c.doy) << c.y << "-" << c.m << "-" << c.d;
    }
}

TEST(FileDiscovery, PreviousDayNames) {
    struct Case { std::string name, expected; int year, doy; };
    const Case cases[] = {
        {"/d/2005-03/ac_h0_mfi_20050301_v04.cdf", "/d/2005-03/ac_h0_mfi_20050228_v04.cdf", 2005, 59},
        {"/d/2004-03/ac_h0_swe_20040301_v06.cdf", "/d/2004-03/ac_h0_swe_20040229_v06.cdf", 2004, 60},
        {"/d/2005-01/ac_h0_mfi_20050101_v04.cdf", "/d/2005-01/ac_h0_mfi_20041231_v04.cdf", 2004, 366},
        {"/d/2005-03/ac_h0_mfi_20050315_v04.cdf", "/d/2005-03/ac_h0_mfi_20050314_v04.cdf", 2005, 73},
        {"ac_h0_mfi_20051001_v01.cdf", "ac_h0_mfi_20050930_v01.cdf", 2005, 273},
        // No date after the last separator: a blank name, so that the reader's open fails.
        {"", "", 0, 0},
        {"/d/2005-03/", "", 0, 0},
        {"/d/2005-03/ac_h0_mfi_2005XX01_v04.cdf", "", 0, 0},
    };
    for (const auto& c : cases) {
        PathText name;
        name = c.name;
        int32_t year = -1, doy = -1;
        GET_FILENAME(name, year, doy);
        EXPECT_EQ(name.fs_name(), c.expected) << c.name;
        EXPECT_EQ(year, c.year) << c.name;
        EXPECT_EQ(doy, c.doy) << c.name;
    }
}

TEST(FileDiscovery, PreviousDayFileInItsOwnMonthFolder) {
    const std::string root = test::make_temp_dir("gs_prevmonth");
    const std::string march = test::month_dir(root, 2005, 3);
    const std::string feb = test::month_dir(root, 2005, 2);
    test::write_file(feb + "/ac_h0_mfi_20050228_v03.cdf", "x");
    test::write_file(feb + "/ac_h0_mfi_20050228_v05.cdf", "x");
    test::write_file(feb + "/ac_h0_mfi_20050227_v09.cdf", "x");

    PathText name;
    int32_t year = 0, doy = 0;
    name = march + "/ac_h0_mfi_20050301_v04.cdf";
    previous_day_file(name, year, doy);
    EXPECT_EQ(name.fs_name(), feb + "/ac_h0_mfi_20050228_v05.cdf");
    EXPECT_EQ(year, 2005);
    EXPECT_EQ(doy, 59);

    // The name built in the observation's folder is taken first when it exists.
    test::write_file(march + "/ac_h0_mfi_20050228_v04.cdf", "x");
    name = march + "/ac_h0_mfi_20050301_v04.cdf";
    previous_day_file(name, year, doy);
    EXPECT_EQ(name.fs_name(), march + "/ac_h0_mfi_20050228_v04.cdf");

    // Nothing anywhere: the built name, which the reader then fails to open.
    name = march + "/ac_h0_swe_20050301_v04.cdf";
    previous_day_file(name, year, doy);
    EXPECT_EQ(name.fs_name(), march + "/ac_h0_swe_20050228_v04.cdf");
}

}  // namespace
}  // namespace zyr
