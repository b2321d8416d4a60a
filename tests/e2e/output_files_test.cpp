// Whole runs checking the files named after an input: which of them a run leaves (its own,
// never an earlier run's), why one cannot be created, and how a name that names no file, or
// holds control bytes, is refused and shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <grp.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "e2e/soundings.h"
#include "support/test_support.h"

namespace zyr {
namespace {

using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

using test::example_args;

std::string replaced(std::string s, const std::string& from, const std::string& to) {
    const size_t p = s.find(from);
    EXPECT_NE(p, std::string::npos) << from;
    if (p != std::string::npos) s.replace(p, from.size(), to);
    return s;
}

bool contains(const Lines& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

const char* const kOwnFiles[] = {".OUT", ".PRO", ".POS", ".FDL"};

// What an earlier run left for S.RSI: each file holds its name.
void leave_earlier_outputs(const std::string& dir) {
    for (const char* ext : kOwnFiles) test::write_file(dir + "/S.RSI" + ext, std::string("earlier S.RSI") + ext + "\n");
}

TEST(EarlierOutputs, AreRemovedWhenTheRunOpensTheOutputFile) {
    // Each case: the sounding now in S.RSI, whether the run passes its geospace folder, the
    // status, and the files of S.RSI the run writes itself.
    struct Case { const char* what; std::string sounding; bool geospace; int status; Lines written; };
    const Case cases[] = {
        {"a good sounding", test::example_sounding(), true, 0, {".OUT", ".PRO", ".POS", ".FDL"}},
        {"a read error", "2005 13 15  074  12 34 56 789\n", true, 0, {}},
        {"no trace", replaced(test::example_sounding(), " 111.4365 0.374713\n", " 111.4365 0.374713\n* TRACES END\n* SESSION END\n"),
         true, 0, {}},
        {"a day of year against the date", replaced(test::example_sounding(), "   74  12", "   75  12"), true, 0, {}},
        {"both traces failed", test::failing_sounding(true), true, 41, {".OUT", ".FDL"}},
        {"a geospace failure", test::example_sounding(), false, 18, {".OUT"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = test::make_temp_dir("e2e_earlier_outputs");
        test::write_file(dir + "/S.RSI", c.sounding);
        leave_earlier_outputs(dir);
        const auto r = test::run_program(dir, c.geospace ? example_args("S.RSI") : Lines{"S.RSI", "T96"});
        EXPECT_EQ(r.status, c.status) << r.err;
        for (const char* ext : kOwnFiles) {
            SCOPED_TRACE(ext);
            const std::string path = dir + "/S.RSI" + ext;
            const bool written = std::find(c.written.begin(), c.written.end(), ext) != c.written.end();
            EXPECT_EQ(test::exists(path), written);
            if (written) {
                EXPECT_NE(test::read_file(path), std::string("earlier S.RSI") + ext + "\n");
            }
        }
        EXPECT_EQ(test::read_file(dir + "/S.RSI"), c.sounding);
    }
}

TEST(EarlierOutputs, ALinkIsRemovedAndWhatItPointsToKept) {
    const std::string dir = test::make_temp_dir("e2e_earlier_link");
    test::write_file(dir + "/S.RSI", test::failing_sounding(false));  // trace 1 fails: no ".PRO", no ".POS"
    fs::create_directory(dir + "/kept");
    for (const char* ext : {".PRO", ".POS"}) {
        test::write_file(dir + "/kept/profile" + std::string(ext), "kept\n");
        ASSERT_EQ(::symlink(("kept/profile" + std::string(ext)).c_str(), (dir + "/S.RSI" + ext).c_str()), 0);
    }
    const auto r = test::run_program(dir, example_args("S.RSI"));
    EXPECT_EQ(r.status, 40);
    for (const char* ext : {".PRO", ".POS"}) {
        std::error_code ec;
        EXPECT_FALSE(fs::exists(fs::symlink_status(dir + "/S.RSI" + ext, ec))) << ext;
        EXPECT_EQ(test::read_file(dir + "/kept/profile" + std::string(ext)), "kept\n");
    }
}

TEST(OutputFiles, OneThatCannotBeCreatedIsNamedWithTheReason) {
    // A folder in place of the output file.
    {
        const std::string dir = test::make_temp_dir("e2e_out_folder");
        test::write_file(dir + "/S.RSI", test::example_sounding());
        fs::create_directory(dir + "/S.RSI.OUT");
        const auto r = test::run_program(dir, example_args("S.RSI"));
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "ZYR_NH: cannot create the output file S.RSI.OUT: Is a directory\n");
    }
    // A name that fits the name field but whose output name passes the file system's
    // 255-byte limit for one name.
    {
        const std::string dir = test::make_temp_dir("e2e_out_too_long");
        const std::string input = std::string(248, 'n') + ".RSI";
        test::write_file(dir + "/" + input, test::example_sounding());
        const auto r = test::run_program(dir, example_args(input));
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "ZYR_NH: cannot create the output file " + input + ".OUT: File name too long\n");
        EXPECT_EQ(test::read_lines(dir + "/ZYR_INVERSION.LOG").back(), " INPUT FILE=" + input);
    }
}

// Runs the program (a copy of it beside the folders, which the build folder may be closed
// to) in dir as an ordinary user, whom folder permissions bind even when the tests run as
// root. Returns the status, 126 when there is no such user; the standard error goes to err.
int run_as_user(const std::string& bin, const std::string& dir, const std::vector<std::string>& args,
                const std::string& err) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(dir.c_str()) != 0) ::_exit(127);
        if (!std::freopen("/dev/null", "w", stdout) || !std::freopen(err.c_str(), "w", stderr)) ::_exit(127);
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(126);
        std::vector<char*> argv{const_cast<char*>(bin.c_str())};
        std::vector<std::string> a = args;
        for (auto& s : a) argv.push_back(s.data());
        argv.push_back(nullptr);
        ::alarm(test::kHangSeconds);
        ::execv(bin.c_str(), argv.data());
        ::_exit(127);
    }
    int st = 0;
    ::waitpid(pid, &st, 0);
    return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
}

// A copy of the program in a folder the ordinary user can reach and run it from.
std::string binary_for_any_user(const std::string& top) {
    const std::string bin = top + "/ZYR_NH";
    fs::copy_file(ZYR_NH_BINARY, bin);
    EXPECT_EQ(::chmod(bin.c_str(), 0755), 0);
    return bin;
}

TEST(OutputFiles, AReadOnlyDataFolderIsNamedWithTheReason) {
    // The run works in its own folder; the data folder beside it is closed to writing. An
    // output file that is not there cannot be created; when the output file is there and
    // writable, the earlier ".PRO", ".POS" and ".FDL" cannot be removed: each is named with
    // the reason, and nothing is written under such a name, nor through a link there (the
    // ".PRO" here, to a file the user may write).
    const std::string top = test::make_temp_dir("e2e_read_only");
    ASSERT_EQ(::chmod(top.c_str(), 0755), 0);
    const std::string bin = binary_for_any_user(top);
    // The ordinary user may not reach the source tree (a clone in a private folder): the run
    // takes a copy of the example's data.
    const std::string geospace = top + "/geospace";
    fs::copy(std::string(ZYR_SOURCE_DIR) + "/examples/geospace", geospace, fs::copy_options::recursive);
    for (const bool output_there : {false, true}) {
        SCOPED_TRACE(output_there);
        const std::string n = std::to_string(output_there);
        const std::string run = top + "/run" + n, data = top + "/data" + n;
        ASSERT_EQ(::mkdir(run.c_str(), 0777), 0);
        ASSERT_EQ(::mkdir(data.c_str(), 0755), 0);
        ASSERT_EQ(::chmod(run.c_str(), 0777), 0);
        test::write_file(data + "/S.RSI", test::example_sounding());
        const std::string victim = top + "/victim" + n;
        test::write_file(victim, "the user's own file\n");
        ASSERT_EQ(::chmod(victim.c_str(), 0666), 0);
        if (output_there) {
            leave_earlier_outputs(data);
            for (const char* ext : kOwnFiles) ASSERT_EQ(::chmod((data + "/S.RSI" + ext).c_str(), 0666), 0);
            fs::remove(data + "/S.RSI.PRO");
            ASSERT_EQ(::symlink(victim.c_str(), (data + "/S.RSI.PRO").c_str()), 0);
        }
        ASSERT_EQ(::chmod(data.c_str(), 0555), 0);
        const std::string input = "../data" + n + "/S.RSI";
        std::vector<std::string> args = example_args(input);
        args.back() = geospace;
        const int status = run_as_user(bin, run, args, top + "/err");
        ASSERT_EQ(::chmod(data.c_str(), 0755), 0);
        if (status == 126) GTEST_SKIP() << "no ordinary user to run as";
        EXPECT_EQ(status, 1);
        const std::string err = test::read_file(top + "/err");
        if (!output_there) {
            EXPECT_EQ(err, "ZYR_NH: cannot create the output file " + input + ".OUT: Permission denied\n");
        } else {
            // Each name the run cannot remove is named, once, and left as it is.
            std::string removals;
            for (const char* ext : {".PRO", ".POS", ".FDL"})
                removals += "ZYR_NH: cannot remove the earlier file " + input + ext + ": Permission denied\n";
            EXPECT_EQ(err, removals);
            for (const char* ext : {".POS", ".FDL"})
                EXPECT_EQ(test::read_file(data + "/S.RSI" + ext), std::string("earlier S.RSI") + ext + "\n");
            EXPECT_NE(test::read_file(data + "/S.RSI.OUT"), "earlier S.RSI.OUT\n");
        }
        EXPECT_EQ(test::read_file(victim), "the user's own file\n");
    }
}

TEST(OutputFiles, AnEarlierOutputThatCannotBeRemovedIsNamed) {
    // The data folder is closed to writing and the earlier ".OUT" is writable: the run writes
    // the session into it, and cannot delete it when the sounding gives no output. Left as it
    // is, it would read as a trace file of its own: it is named, and the status is 1.
    const std::string top = test::make_temp_dir("e2e_out_kept");
    ASSERT_EQ(::chmod(top.c_str(), 0755), 0);
    const std::string bin = binary_for_any_user(top);
    struct Case { const char* what; std::string sounding; std::string why; };
    const Case cases[] = {
        {"a read error", "2005 13 15  074  12 34 56 789\n",
         "ZYR_NH: cannot read the input file ../data0/S.RSI: it ends before the end of its traces, with no valid "
         "date (error code 99)\n"},
        {"no trace", replaced(test::example_sounding(), " 111.4365 0.374713\n", " 111.4365 0.374713\n* TRACES END\n* SESSION END\n"),
         "ZYR_NH: no trace found in the input file ../data1/S.RSI; nothing is inverted\n"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        const std::string n = std::to_string(i);
        const std::string run = top + "/run" + n, data = top + "/data" + n;
        ASSERT_EQ(::mkdir(run.c_str(), 0777), 0);
        ASSERT_EQ(::chmod(run.c_str(), 0777), 0);
        ASSERT_EQ(::mkdir(data.c_str(), 0755), 0);
        test::write_file(data + "/S.RSI", c.sounding);
        test::write_file(data + "/S.RSI.OUT", "earlier S.RSI.OUT\n");
        ASSERT_EQ(::chmod((data + "/S.RSI.OUT").c_str(), 0666), 0);
        ASSERT_EQ(::chmod(data.c_str(), 0555), 0);
        const int status = run_as_user(bin, run, {"../data" + n + "/S.RSI", "T96"}, top + "/err");
        ASSERT_EQ(::chmod(data.c_str(), 0755), 0);
        if (status == 126) GTEST_SKIP() << "no ordinary user to run as";
        EXPECT_EQ(status, 1);
        EXPECT_EQ(test::read_file(top + "/err"),
                  c.why + "ZYR_NH: cannot remove the earlier file ../data" + n + "/S.RSI.OUT: Permission denied\n");
    }
}

TEST(FileList, ALineHoldingANulNamesNoFileAndTheListGoesOn) {
    const std::string dir = test::make_temp_dir("e2e_list_nul");
    test::write_file(dir + "/A.RSI", test::example_sounding());
    test::write_file(dir + "/B.RSI", test::example_sounding());
    // A name holding a control byte is a file name all the same.
    test::write_file(dir + "/C\x01.RSI", test::failing_sounding(false));
    test::write_file(dir + "/FILELIST.TMP", std::string("A.RSI") + '\0' + "junk\nM\x1b[31m.RSI\nC\x01.RSI\nB.RSI\n");
    const auto r = test::run_program(dir, example_args("*"));
    const std::string nul_reason = "name holds a NUL byte, which no file name can";
    EXPECT_EQ(r.status, 40);  // C's failed inversion is the last code
    EXPECT_EQ(r.err, "ZYR_NH: cannot open the input file A.RSI\\x00junk: " + nul_reason + "\n" +
                     "ZYR_NH: cannot open the input file M\\x1B[31m.RSI: No such file or directory\n" +
                     "ZYR_NH: the inversion of trace #1 of the input file C\\x01.RSI failed (INVERSION_ERR=17)\n40\n");
    const Lines log = test::read_lines(dir + "/ZYR_INVERSION.LOG");
    const Lines expected_lines = {
        " INPUT FILE=A.RSI\\x00junk",
        "INPUT FILE CANNOT BE OPENED: A.RSI\\x00junk - " + nul_reason,
        " INPUT FILE=M\\x1B[31m.RSI",
        "INPUT FILE CANNOT BE OPENED: M\\x1B[31m.RSI - No such file or directory",
        " INPUT FILE=C\\x01.RSI",
        "OUTPUT FILE=C\\x01.RSI.OUT",
        " INPUT FILE=B.RSI",
        "OUTPUT FILE=B.RSI.OUT",
    };
    for (const auto& line : expected_lines)
        EXPECT_TRUE(contains(log, line)) << line;
    const auto control = [](char ch) { return ch == '\0' || ch == '\x01' || ch == '\x1b'; };
    for (const auto& l : log) EXPECT_TRUE(std::none_of(l.begin(), l.end(), control)) << l;
    EXPECT_EQ(log.back(), "INVERSION COMPLTED FOR ALL TRACES");
    EXPECT_EQ(test::read_file(dir + "/A.RSI"), test::example_sounding());
    EXPECT_FALSE(test::exists(dir + "/A.RSI.OUT"));
    EXPECT_TRUE(test::exists(dir + "/C\x01.RSI.OUT"));
    EXPECT_TRUE(test::exists(dir + "/B.RSI.PRO"));
    EXPECT_FALSE(test::exists(dir + "/FILELIST.TMP"));
}

TEST(FileList, OneThatCannotBeRemovedIsNamedAndTheStatusIs1) {
    // A list left at the end would run again in the next run in that folder. Another user's
    // list in a folder with the sticky bit cannot be removed: that takes a run as another user.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs a list owned by another user than the run's: the tests run the program as "
                        "nobody only when they run as root";
    const std::string top = test::make_temp_dir("e2e_list_stays");
    ASSERT_EQ(::chmod(top.c_str(), 0755), 0);
    const std::string bin = binary_for_any_user(top);
    const std::string geospace = top + "/geospace";
    fs::copy(std::string(ZYR_SOURCE_DIR) + "/examples/geospace", geospace, fs::copy_options::recursive);
    const std::string run = top + "/run";
    ASSERT_EQ(::mkdir(run.c_str(), 0777), 0);
    ASSERT_EQ(::chmod(run.c_str(), 01777), 0);
    test::write_file(run + "/S.RSI", test::example_sounding());
    test::write_file(run + "/FILELIST.TMP", "S.RSI\n");
    ASSERT_EQ(::chmod((run + "/S.RSI").c_str(), 0644), 0);
    ASSERT_EQ(::chmod((run + "/FILELIST.TMP").c_str(), 0644), 0);
    std::vector<std::string> args = example_args("*");
    args.back() = geospace;
    const int status = run_as_user(bin, run, args, top + "/err");
    if (status == 126) GTEST_SKIP() << "no ordinary user to run as";
    EXPECT_EQ(status, 1);
    EXPECT_EQ(test::read_file(top + "/err"), "ZYR_NH: cannot remove the file list FILELIST.TMP: Operation not permitted\n");
    EXPECT_TRUE(test::exists(run + "/FILELIST.TMP"));
    EXPECT_EQ(test::read_lines(run + "/ZYR_INVERSION.LOG").back(), "INVERSION COMPLTED FOR ALL TRACES");
}

}  // namespace
}  // namespace zyr
