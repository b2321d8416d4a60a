// Whole runs checking the files a run writes as a set: each in the run's own folder, each a
// file of its own (never two names of one file), and each failure to write or remove one
// named without hiding the failure of the sounding itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "e2e/soundings.h"
#include "support/test_support.h"

namespace zyr {
namespace {

namespace fs = std::filesystem;
using test::example_args;

// Every entry under a folder (the runs' captured output aside): a link by its target, a
// folder as such, a file by its contents.
using Tree = std::map<std::string, std::string>;
Tree tree_of(const std::string& dir) {
    Tree tree;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        const std::string rel = fs::relative(e.path(), dir).string();
        if (rel == ".stdout" || rel == ".stderr") continue;
        if (e.is_symlink()) tree[rel] = "-> " + fs::read_symlink(e.path()).string();
        else if (e.is_directory()) tree[rel] = "folder";
        else tree[rel] = test::read_file(e.path().string());
    }
    return tree;
}

TEST(RunFiles, TheSummaryIsWrittenInTheRunsOwnFolder) {
    // A folder whose name ends in a blank, beside a folder of the name without it.
    const std::string top = test::make_temp_dir("e2e_blank_folder");
    const std::string own = top + "/w ", sibling = top + "/w";
    fs::create_directory(own);
    fs::create_directory(sibling);
    test::write_file(sibling + "/ZYR_NH_CFG.TXT", "the sibling's own file\n");
    test::write_file(own + "/S.RSI", test::example_sounding());
    const auto r = test::run_program(own, example_args("S.RSI"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(test::read_file(sibling + "/ZYR_NH_CFG.TXT"), "the sibling's own file\n");
    const auto cfg = test::read_lines(own + "/ZYR_NH_CFG.TXT");
    ASSERT_EQ(cfg.size(), 7u);
    EXPECT_EQ(cfg[0], "Default magnetic field model: T96 ");
}

TEST(RunFiles, TwoNamesOfOneWrittenFileStopTheRunBeforeItStarts) {
    // Each case: the run's input argument, the files beside the inputs (in the run folder, or
    // under sub/ for the list there), a link made from one file the run writes to another or
    // to the list (hard, or symbolic with the target as written), and the line that names
    // both. A symbolic link that dangles creates its target: it counts as that file.
    struct Case {
        const char* what;
        std::string input;
        std::vector<std::string> soundings;
        std::string link, target;
        bool hard;
        bool target_exists;
        std::string line;
    };
    const std::string both = "ZYR_NH: the run would write both ";
    const std::string stop = ", which are one file; the run does not start\n";
    const Case cases[] = {
        {".OUT to .PRO", "S.RSI", {"S.RSI"}, "S.RSI.OUT", "S.RSI.PRO", false, true,
         both + "S.RSI.OUT and S.RSI.PRO" + stop},
        {".OUT to a .PRO not there yet", "S.RSI", {"S.RSI"}, "S.RSI.OUT", "S.RSI.PRO", false, false,
         both + "S.RSI.OUT and S.RSI.PRO" + stop},
        {".OUT to the run log", "S.RSI", {"S.RSI"}, "S.RSI.OUT", "ZYR_INVERSION.LOG", false, true,
         both + "ZYR_INVERSION.LOG and S.RSI.OUT" + stop},
        {".OUT to a run log not there yet", "S.RSI", {"S.RSI"}, "S.RSI.OUT", "./ZYR_INVERSION.LOG", false, false,
         both + "ZYR_INVERSION.LOG and S.RSI.OUT" + stop},
        {".FDL hard-linked to a listing", "S.RSI", {"S.RSI"}, "S.RSI.FDL", "FIELD_LINE_1.DAT", true, true,
         both + "FIELD_LINE_1.DAT and S.RSI.FDL" + stop},
        {"a .PRO and another input's .POS", "*", {"A.RSI", "B.RSI"}, "B.RSI.POS", "A.RSI.PRO", true, true,
         both + "A.RSI.PRO and B.RSI.POS" + stop},
        {"an .OUT to the list", "sub/*", {"sub/A.RSI", "sub/B.RSI", "sub/C.RSI"}, "sub/A.RSI.OUT", "../FILELIST.TMP",
         false, true, "ZYR_NH: the file list FILELIST.TMP is also a file the run writes (sub/A.RSI.OUT); the run does not start\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = test::make_temp_dir("e2e_one_file");
        fs::create_directory(dir + "/sub");
        std::string list;
        for (const auto& s : c.soundings) {
            test::write_file(dir + "/" + s, test::example_sounding());
            list += fs::path(s).filename().string() + "\n";
        }
        test::write_file(dir + "/FILELIST.TMP", list);
        const std::string link = dir + "/" + c.link;
        const std::string target = (fs::path(link).parent_path() / c.target).string();
        if (c.target_exists && !test::exists(target)) test::write_file(target, "the earlier file\n");
        ASSERT_EQ(c.hard ? ::link(target.c_str(), link.c_str()) : ::symlink(c.target.c_str(), link.c_str()), 0);
        const Tree before = tree_of(dir);
        const auto r = test::run_program(dir, example_args(c.input));
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.line);
        EXPECT_EQ(tree_of(dir), before);  // nothing written, nothing removed
    }
}

TEST(RunFiles, ListingsLinkedToOneDeviceAreNoClash) {
    // Several names may well write into /dev/null: nothing written there is kept anyway.
    const std::string dir = test::make_temp_dir("e2e_dev_null");
    test::write_file(dir + "/S.RSI", test::example_sounding());
    for (const char* name : {"FIELD_LINE_1.DAT", "FIELD_LINE_2.DAT", "S.RSI.FDL"})
        ASSERT_EQ(::symlink("/dev/null", (dir + "/" + name).c_str()), 0);
    const auto r = test::run_program(dir, example_args("S.RSI"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_FALSE(test::read_file(dir + "/S.RSI.PRO").empty());
}

TEST(RunFiles, AFileThatCannotBeRemovedDoesNotHideTheSoundingsFailure) {
    // A folder in place of the earlier ".PRO" cannot be removed: the status is 1, and the line
    // saying why the sounding failed is still printed (without its code's digits).
    struct Case { const char* what; std::string sounding; std::vector<std::string> args; std::string why; };
    const Case cases[] = {
        {"no geospace data", test::example_sounding(), {"S.RSI", "T96"},
         "ZYR_NH: geospace data for the input file S.RSI: no geospace data folder is given (the 8th argument)"},
        {"a failed inversion", test::failing_sounding(false), example_args("S.RSI"),
         "ZYR_NH: the inversion of trace #1 of the input file S.RSI failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = test::make_temp_dir("e2e_hidden_failure");
        test::write_file(dir + "/S.RSI", c.sounding);
        fs::create_directory(dir + "/S.RSI.PRO");
        const auto r = test::run_program(dir, c.args);
        EXPECT_EQ(r.status, 1);
        const std::string removal = "ZYR_NH: cannot remove the earlier file S.RSI.PRO: Is a directory\n";
        ASSERT_EQ(r.err.substr(0, removal.size()), removal) << r.err;
        EXPECT_EQ(r.err.substr(removal.size(), c.why.size()), c.why) << r.err;
        EXPECT_EQ(r.err.back(), '\n');
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << r.err;
    }
    // An output file that cannot be created ends the run at once; the failed inversion of the
    // file before is still named.
    const std::string dir = test::make_temp_dir("e2e_hidden_earlier");
    test::write_file(dir + "/A.RSI", test::failing_sounding(false));
    test::write_file(dir + "/B.RSI", test::example_sounding());
    fs::create_directory(dir + "/B.RSI.OUT");
    test::write_file(dir + "/FILELIST.TMP", "A.RSI\nB.RSI\n");
    const auto r = test::run_program(dir, example_args("*"));
    EXPECT_EQ(r.status, 1);
    const std::string first = "ZYR_NH: cannot create the output file B.RSI.OUT: Is a directory\n";
    const std::string why = "ZYR_NH: the inversion of trace #1 of the input file A.RSI failed";
    ASSERT_EQ(r.err.substr(0, first.size()), first) << r.err;
    EXPECT_EQ(r.err.substr(first.size(), why.size()), why) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << r.err;
}

}  // namespace
}  // namespace zyr
