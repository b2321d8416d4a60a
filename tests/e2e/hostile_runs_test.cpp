// Whole runs tried the way hostile users and long batches try the program: special files in
// place of input files, inputs that are also files the run writes, writes that fail, failed
// files inside a batch, and two runs in one folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <string>
#include <csignal>
#include <grp.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "e2e/soundings.h"
#include "support/test_support.h"

namespace zyr {
namespace {

using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

const std::string kExamples = std::string(ZYR_SOURCE_DIR) + "/examples";

using test::example_args;

// The example observed a few minutes later: another sounding with the same data files.
std::string later_example() {
    std::string s = test::example_sounding();
    const std::string at = "12 34 56";
    const size_t p = s.find(at);
    if (p != std::string::npos) s.replace(p, at.size(), "12 41 07");
    return s;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// An expected line with the paths of a shared-folder case put in: "<S>" the shared folder's
// real path, "<T>" its path as made, "<L>" a link's text.
std::string with_paths(std::string line, const std::string& shared, const std::string& link = "") {
    for (const auto& [mark, path] : {std::pair{std::string("<S>"), fs::canonical(shared).string()},
                                     std::pair{std::string("<T>"), shared}, std::pair{std::string("<L>"), link}})
        for (size_t p = line.find(mark); p != std::string::npos; p = line.find(mark)) line.replace(p, 3, path);
    return line;
}

// The regular files of a folder, by name, with their contents (the runs' captured output aside).
using Files = std::map<std::string, std::string>;
Files files_in(const std::string& dir) {
    Files files;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (e.is_regular_file() && name != ".stdout" && name != ".stderr") files[name] = test::read_file(e.path().string());
    }
    return files;
}

enum class Special { Fifo, Folder, Device, Socket };
const Special kSpecials[] = {Special::Fifo, Special::Folder, Special::Device, Special::Socket};
const char* name_of(Special k) {
    switch (k) {
    case Special::Fifo: return "FIFO";
    case Special::Folder: return "folder";
    case Special::Device: return "link to /dev/zero";
    case Special::Socket: return "socket";
    }
    return "";
}

// Makes a special file at path; the socket stays bound while its descriptor is open.
int make_special(const std::string& path, Special kind) {
    switch (kind) {
    case Special::Fifo: return ::mkfifo(path.c_str(), 0644) == 0 ? 0 : -1;
    case Special::Folder: return fs::create_directory(path) ? 0 : -1;
    case Special::Device: return ::symlink("/dev/zero", path.c_str()) == 0 ? 0 : -1;
    case Special::Socket: {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        if (fd < 0 || path.size() >= sizeof a.sun_path) return -1;
        path.copy(a.sun_path, path.size());
        return ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 ? fd : -1;
    }
    }
    return -1;
}

TEST(HostileFiles, SpecialFilesAreNeverOpenedAndNothingBlocks) {
    for (const Special kind : kSpecials) {
        SCOPED_TRACE(name_of(kind));
        // As the input file: not processed, named on the log and on standard error, status 1.
        {
            const std::string dir = test::make_temp_dir("e2e_special_in");
            const int fd = make_special(dir + "/S.RSI", kind);
            ASSERT_GE(fd, 0);
            const test::RunResult r = test::run_program(dir, example_args("S.RSI"));
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err, "ZYR_NH: cannot open the input file S.RSI: not a regular file\n1\n");
            const Lines log = test::read_lines(dir + "/ZYR_INVERSION.LOG");
            ASSERT_FALSE(log.empty());
            EXPECT_EQ(log.back(), "INPUT FILE CANNOT BE OPENED: S.RSI - not a regular file");
            EXPECT_FALSE(test::exists(dir + "/S.RSI.OUT"));
            if (fd > 0) ::close(fd);
        }
        // Listed among good files: the list goes on past it.
        {
            const std::string dir = test::make_temp_dir("e2e_special_list");
            const int fd = make_special(dir + "/S.RSI", kind);
            ASSERT_GE(fd, 0);
            test::write_file(dir + "/G.RSI", test::example_sounding());
            test::write_file(dir + "/FILELIST.TMP", "S.RSI\nG.RSI\n");
            const test::RunResult r = test::run_program(dir, example_args("*"));
            EXPECT_EQ(r.status, 1);
            EXPECT_TRUE(contains(r.err, "cannot open the input file S.RSI: not a regular file"));
            EXPECT_EQ(test::read_lines(dir + "/ZYR_INVERSION.LOG").back(), "INVERSION COMPLTED FOR ALL TRACES");
            EXPECT_TRUE(test::exists(dir + "/G.RSI.PRO"));
            if (fd > 0) ::close(fd);
        }
        // As the file list itself: the run cannot go on.
        {
            const std::string dir = test::make_temp_dir("e2e_special_list_file");
            const int fd = make_special(dir + "/FILELIST.TMP", kind);
            ASSERT_GE(fd, 0);
            const test::RunResult r = test::run_program(dir, example_args("*"));
            EXPECT_EQ(r.status, 1);
            EXPECT_TRUE(contains(r.err, "FILELIST.TMP"));
            if (fd > 0) ::close(fd);
        }
    }
}

TEST(HostileFiles, TheInputIsNeverWritten) {
    // Each case: the input's name, and a file the run writes made the same file (a symbolic
    // link or a hard link to the input; the input named like a session file needs neither).
    // A link at a name the run removes before writing it (.PRO, .POS, .FDL) is removed, never
    // followed: the input is safe and the run goes on, writing a file of its own there.
    struct Case { std::string input, written; bool hard; bool refused; };
    const Case cases[] = {
        {"T.RSI", "T.RSI.OUT", false, true},       {"T.RSI", "T.RSI.PRO", false, false},
        {"T.RSI", "T.RSI.POS", true, false},       {"T.RSI", "T.RSI.FDL", false, false},
        {"T.RSI", "MFD_MESSAGE.LOG", true, true},  {"ZYR_NH_CFG.TXT", "ZYR_NH_CFG.TXT", false, true},
        {"FIELD_LINE_1.DAT", "FIELD_LINE_1.DAT", false, true},
    };
    const std::string sounding = test::example_sounding();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        const std::string dir = test::make_temp_dir("e2e_self");
        test::write_file(dir + "/" + c.input, sounding);
        const std::string from = dir + "/" + c.input, to = dir + "/" + c.written;
        if (c.written != c.input) {
            ASSERT_EQ(c.hard ? ::link(from.c_str(), to.c_str()) : ::symlink(c.input.c_str(), to.c_str()), 0);
        }
        const auto r = test::run_program(dir, example_args(c.input));
        EXPECT_EQ(test::read_file(dir + "/" + c.input), sounding);
        if (!c.refused) {
            EXPECT_EQ(r.status, 0) << r.err;
            struct stat in, out;
            ASSERT_EQ(::stat(from.c_str(), &in), 0);
            ASSERT_EQ(::lstat(to.c_str(), &out), 0);
            EXPECT_TRUE(S_ISREG(out.st_mode));
            EXPECT_NE(in.st_ino, out.st_ino);
            continue;
        }
        EXPECT_EQ(r.status, 1);
        const std::string reason = "it is also a file the run writes (" + c.written + ")";
        EXPECT_EQ(r.err, "ZYR_NH: cannot open the input file " + c.input + ": " + reason + "\n1\n");
        EXPECT_EQ(test::read_lines(dir + "/ZYR_INVERSION.LOG").back(),
                  "INPUT FILE CANNOT BE OPENED: " + c.input + " - " + reason);
    }

    // In a list another file's processing would write over it, so the run does not start.
    const std::string dir = test::make_temp_dir("e2e_self_list");
    test::write_file(dir + "/T.RSI", sounding);
    ASSERT_EQ(::symlink("T.RSI", (dir + "/T.RSI.OUT").c_str()), 0);
    test::write_file(dir + "/G.RSI", sounding);
    test::write_file(dir + "/FILELIST.TMP", "T.RSI\nG.RSI\n");
    const auto r = test::run_program(dir, example_args("*"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "ZYR_NH: the input file T.RSI is also a file the run writes (T.RSI.OUT); the run does not start\n");
    EXPECT_EQ(test::read_file(dir + "/T.RSI"), sounding);
    EXPECT_FALSE(test::exists(dir + "/G.RSI.PRO"));
}

TEST(HostileFiles, AListedInputThatIsAFileTheRunWritesStopsTheRunBeforeItStarts) {
    // Each case: the input of the list A.RSI, B.RSI that is a link to a file the run writes
    // (the file holds the sounding). Processing the other input would write over it.
    struct Case { const char* input; const char* written; bool hard; };
    const Case cases[] = {
        {"B.RSI", "MFD_MESSAGE.LOG", true},        {"B.RSI", "ZYR_NH_CFG.TXT", false},
        {"B.RSI", "FIELD_LINE_1.DAT", true},       {"B.RSI", "fHRI_RAY(PARALLEL).DAT", false},
        {"B.RSI", "A.RSI.OUT", true},              {"A.RSI", "B.RSI.PRO", false},
    };
    const std::string sounding = later_example();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        const std::string dir = test::make_temp_dir("e2e_listed_self");
        const std::string other = std::string(c.input) == "A.RSI" ? "B.RSI" : "A.RSI";
        test::write_file(dir + "/" + other, test::example_sounding());
        test::write_file(dir + "/" + c.written, sounding);
        const std::string from = dir + "/" + c.written, to = dir + "/" + c.input;
        ASSERT_EQ(c.hard ? ::link(from.c_str(), to.c_str()) : ::symlink(c.written, to.c_str()), 0);
        test::write_file(dir + "/ZYR_INVERSION.LOG", "the last run's log\n");
        test::write_file(dir + "/FILELIST.TMP", "A.RSI\nB.RSI\n");
        const Files before = files_in(dir);
        const auto r = test::run_program(dir, example_args("*"));
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, std::string("ZYR_NH: the input file ") + c.input + " is also a file the run writes (" +
                             c.written + "); the run does not start\n");
        EXPECT_EQ(files_in(dir), before);  // nothing written, nothing removed
    }

    // The check names the inputs as the run loop does: a line too long for the name field
    // names no input, even when its first 256 characters name a file the run writes.
    const std::string dir = test::make_temp_dir("e2e_listed_long");
    test::write_file(dir + "/ZYR_INVERSION.LOG", "the last run's log\n");
    test::write_file(dir + "/A.RSI", test::example_sounding());
    test::write_file(dir + "/FILELIST.TMP", "ZYR_INVERSION.LOG" + std::string(239, ' ') + "x\nA.RSI\n");
    const auto r = test::run_program(dir, example_args("*"));
    EXPECT_EQ(r.status, 1);  // the name not opened is the last code
    EXPECT_EQ(r.err, "ZYR_NH: cannot open the input file ZYR_INVERSION.LOG" + std::string(239, ' ') +
                         "x: name longer than the 256-character name field\n1\n");
    EXPECT_EQ(test::read_lines(dir + "/ZYR_INVERSION.LOG").back(), "INVERSION COMPLTED FOR ALL TRACES");
}

TEST(HostileFiles, AnInputThatIsTheRunLogStopsTheRunBeforeItStarts) {
    // The run log is replaced before any input is read, so no run log can be written.
    const std::string sounding = test::example_sounding();
    for (const bool listed : {false, true}) {
        const std::string dir = test::make_temp_dir("e2e_self_log");
        test::write_file(dir + "/ZYR_INVERSION.LOG", sounding);
        ASSERT_EQ(::link((dir + "/ZYR_INVERSION.LOG").c_str(), (dir + "/L.RSI").c_str()), 0);
        test::write_file(dir + "/FILELIST.TMP", "G.RSI\nL.RSI\n");
        const auto r = test::run_program(dir, example_args(listed ? "*" : "L.RSI"));
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "ZYR_NH: the input file L.RSI is the run log ZYR_INVERSION.LOG, which the run replaces;"
                         " the run does not start\n");
        EXPECT_EQ(test::read_file(dir + "/ZYR_INVERSION.LOG"), sounding);
    }
}

TEST(FailedWrites, AreReportedAndEndWithStatusOne) {
    // Writes into /dev/full fail as on a full disk; a folder in place of a file cannot be created
    // (nor removed: the input's ".PRO", ".POS" and ".FDL" are removed before the run writes them).
    struct Case { const char* file; bool folder; };
    for (const Case c : {Case{"T.RSI.OUT", false}, Case{"ZYR_INVERSION.LOG", false}, Case{"T.RSI.FDL", true},
                         Case{"FIELD_LINE_2.DAT", true}, Case{"fHRI_RAY(UNTIPARALLEL).DAT", true},
                         Case{"T.RSI.PRO", true}, Case{"T.RSI.POS", true}, Case{"FIELD_LINE_1.DAT", false}}) {
        SCOPED_TRACE(c.file);
        const std::string dir = test::make_temp_dir("e2e_failed_write");
        test::write_file(dir + "/T.RSI", test::example_sounding());
        const std::string path = dir + "/" + c.file;
        ASSERT_TRUE(c.folder ? fs::create_directory(path) : ::symlink("/dev/full", path.c_str()) == 0);
        const auto r = test::run_program(dir, example_args("T.RSI"));
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(contains(r.err, std::string(c.file) + ": ")) << r.err;
        EXPECT_FALSE(contains(r.err, "\n1\n"));  // no exit-code line: the naming lines say it
    }
}

TEST(FailedWrites, AFullDiskEndsWithStatusOne) {
    // A small file system of its own, mounted in a private namespace; skipped where the machine
    // does not allow it.
    const std::string dir = test::make_temp_dir("e2e_full_disk");
    test::write_file(dir + "/EXAMPLE.RSI", test::example_sounding());
    const std::string script = "mount -t tmpfs -o size=24k tmpfs '" + dir + "/mnt' && cp '" + dir +
                               "/EXAMPLE.RSI' '" + dir + "/mnt/' && cd '" + dir + "/mnt' && '" + ZYR_NH_BINARY +
                               "' EXAMPLE.RSI T96 5 1 0 0 10 '" + kExamples + "/geospace' 2> '" + dir +
                               "/err'; echo \\$? > '" + dir + "/status'";
    fs::create_directory(dir + "/mnt");
    const std::string cmd = "unshare --user --map-root-user --mount sh -c \"" + script + "\" >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0 || !test::exists(dir + "/status"))
        GTEST_SKIP() << "no private tmpfs on this machine";
    EXPECT_EQ(test::read_file(dir + "/status"), "1\n");
    const Lines err = test::read_lines(dir + "/err");
    ASSERT_FALSE(err.empty());
    for (const auto& l : err) EXPECT_TRUE(contains(l, ": No space left on device")) << l;
}

TEST(FailedWrites, ABlockDeviceIsNeverWritten) {
    // Two listings linked to one loop device over a file: a block device keeps what is
    // written, so each is refused as it is opened, and the device is left as it was. Needs
    // root and a free loop device.
    if (::geteuid() != 0) GTEST_SKIP() << "a loop device needs root";
    const std::string dir = test::make_temp_dir("e2e_block_device");
    const std::string image = dir + "/image";
    const std::string blocks(64 * 1024, 'B');
    test::write_file(image, blocks);
    std::FILE* p = ::popen(("losetup -f --show '" + image + "' 2>/dev/null").c_str(), "r");
    char device[64] = "";
    const bool attached = p && std::fgets(device, sizeof device, p) != nullptr;
    if (p) ::pclose(p);
    std::string loop = device;
    if (!loop.empty() && loop.back() == '\n') loop.pop_back();
    if (!attached || loop.rfind("/dev/loop", 0) != 0) GTEST_SKIP() << "no free loop device";
    const std::string run = dir + "/run";
    fs::create_directory(run);
    test::write_file(run + "/S.RSI", test::example_sounding());
    for (const char* name : {"FIELD_LINE_1.DAT", "FIELD_LINE_2.DAT"})
        ASSERT_EQ(::symlink(loop.c_str(), (run + "/" + name).c_str()), 0);
    const auto r = test::run_program(run, example_args("S.RSI"));
    EXPECT_EQ(std::system(("losetup -d " + loop).c_str()), 0);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "ZYR_NH: cannot write the listing file FIELD_LINE_1.DAT: it is a block device\n"
                     "ZYR_NH: cannot write the listing file FIELD_LINE_2.DAT: it is a block device\n");
    EXPECT_TRUE(test::read_file(image) == blocks);
    EXPECT_FALSE(test::read_file(run + "/S.RSI.PRO").empty());
}

TEST(Batch, AFailedFileDoesNotEndTheList) {
    // The files after a failed one give what they give when run alone.
    const std::string first = test::example_sounding(), last = later_example();
    std::string last_out, last_pro;
    {
        const std::string dir = test::make_temp_dir("e2e_batch_solo");
        test::write_file(dir + "/C.RSI", last);
        ASSERT_EQ(test::run_program(dir, example_args("C.RSI")).status, 0);
        last_out = test::read_file(dir + "/C.RSI.OUT");
        last_pro = test::read_file(dir + "/C.RSI.PRO");
        ASSERT_FALSE(last_pro.empty());
    }
    std::string iday = first;
    iday.replace(iday.find("   74  12"), 9, "   75  12");
    struct Case { const char* what; std::string a, b; int status; const char* b_line; };
    const Case cases[] = {
        {"read error in file 2", first, "2005 13 15  074  12 34 56 789\n", 0,
         "DATA ERRORS FOUND WHILE READING THE FILE. ERROR CODE IS  99"},
        {"day of year against the date in file 2", first, iday, 0, " IDAY DISAGREE WITH DATE."},
        {"file 2 missing", first, "", 1, "INPUT FILE CANNOT BE OPENED: B.RSI - No such file or directory"},
        {"inversion of file 1 failed", test::failing_sounding(false), first, 40, "INVERSION COMPLTED FOR ALL TRACES"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = test::make_temp_dir("e2e_batch");
        test::write_file(dir + "/A.RSI", c.a);
        if (!c.b.empty()) test::write_file(dir + "/B.RSI", c.b);
        test::write_file(dir + "/C.RSI", last);
        test::write_file(dir + "/FILELIST.TMP", "A.RSI\nB.RSI\nC.RSI\n");
        const auto r = test::run_program(dir, example_args("*"));
        EXPECT_EQ(r.status, c.status) << r.err;
        const Lines log = test::read_lines(dir + "/ZYR_INVERSION.LOG");
        EXPECT_NE(std::find(log.begin(), log.end(), c.b_line), log.end());
        EXPECT_EQ(log.back(), "INVERSION COMPLTED FOR ALL TRACES");
        EXPECT_EQ(test::exists(dir + "/B.RSI.OUT"), c.status == 40);  // a failed file leaves no output
        EXPECT_EQ(test::read_file(dir + "/C.RSI.OUT"), last_out);
        EXPECT_EQ(test::read_file(dir + "/C.RSI.PRO"), last_pro);
        EXPECT_FALSE(test::exists(dir + "/FILELIST.TMP"));  // the list was done with
    }
}

// Starts the program (or bin, a copy of it) in dir without waiting; its standard error goes
// to err_file. With as_user, a run started by root runs as an ordinary user, whom folder
// permissions bind.
pid_t start_program(const std::string& dir, const std::vector<std::string>& args, const std::string& err_file,
                    bool as_user = false, const std::string& bin = ZYR_NH_BINARY) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(dir.c_str()) != 0) ::_exit(127);
        if (!std::freopen("/dev/null", "w", stdout) || !std::freopen(err_file.c_str(), "w", stderr)) ::_exit(127);
        if (as_user && ::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(126);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(bin.c_str()));
        std::vector<std::string> a = args;
        for (auto& s : a) argv.push_back(s.data());
        argv.push_back(nullptr);
        ::execv(bin.c_str(), argv.data());
        ::_exit(127);
    }
    return pid;
}

// The exit status, or 128 + the signal, of a started program; a run that has not ended
// within a minute is a hang: it is killed and counts as such (-1).
int wait_status(pid_t pid) {
    int st = 0;
    for (int tenth = 0; tenth < 600; ++tenth) {
        if (::waitpid(pid, &st, WNOHANG) == pid) return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
        ::usleep(100000);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &st, 0);
    return -1;
}

TEST(TwoRuns, InOneFolderNeverMixTheirFiles) {
    // Two soundings of different times: their runs write different session files.
    const std::string dir = test::make_temp_dir("e2e_two_runs");
    const std::string inputs[2] = {"EXAMPLE.RSI", "LATER.RSI"};
    test::write_file(dir + "/" + inputs[0], test::example_sounding());
    test::write_file(dir + "/" + inputs[1], later_example());
    auto written_files = [&] {
        Files files = files_in(dir);
        for (const auto& in : inputs) files.erase(in);
        return files;
    };
    auto clear_written_files = [&] {
        for (const auto& f : written_files()) fs::remove(dir + "/" + f.first);
    };
    auto own_files = [](const Files& files, const std::string& input) {
        Files own;
        for (const auto& f : files)
            if (f.first.rfind(input + ".", 0) == 0) own.insert(f);
        return own;
    };
    auto session_files = [&](const Files& files) {
        Files session = files;
        for (const auto& in : inputs)
            for (const auto& f : own_files(files, in)) session.erase(f.first);
        return session;
    };
    Files solo[2];
    for (int i = 0; i < 2; ++i) {
        clear_written_files();
        ASSERT_EQ(test::run_program(dir, example_args(inputs[i])).status, 0);
        solo[i] = written_files();
    }
    ASSERT_NE(solo[0].at("ZYR_INVERSION.LOG"), solo[1].at("ZYR_INVERSION.LOG"));
    const std::string folder = fs::canonical(dir).string();
    const std::string locked = "ZYR_NH: another run is using the folder " + folder +
                               "; its session files would be mixed, so this run does not start\n";

    // A run that finds the folder taken ends at once and touches nothing.
    {
        const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
        ASSERT_EQ(::flock(fd, LOCK_EX), 0);
        clear_written_files();
        const auto r = test::run_program(dir, example_args(inputs[0]));
        ::close(fd);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, locked);
        EXPECT_EQ(written_files(), Files{});
    }
    // Two runs started together: each either completes, with the files it writes alone, or
    // stops at once, writing nothing; the session files are those of one completed run, whole.
    const std::string errs = test::make_temp_dir("e2e_two_runs_err");
    int stopped = 0;
    for (int attempt = 0; attempt < 10; ++attempt) {
        SCOPED_TRACE(attempt);
        clear_written_files();
        pid_t pid[2];
        for (int i = 0; i < 2; ++i) pid[i] = start_program(dir, example_args(inputs[i]), errs + "/" + inputs[i]);
        int status[2];
        for (int i = 0; i < 2; ++i) status[i] = wait_status(pid[i]);
        const Files files = written_files();
        bool session_of_a_completed_run = false;
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(inputs[i]);
            const std::string err = test::read_file(errs + "/" + inputs[i]);
            if (status[i] == 0) {
                EXPECT_EQ(err, "");
                EXPECT_EQ(own_files(files, inputs[i]), own_files(solo[i], inputs[i]));
                session_of_a_completed_run = session_of_a_completed_run || session_files(files) == session_files(solo[i]);
            } else {
                EXPECT_EQ(status[i], 1);
                EXPECT_EQ(err, locked);
                EXPECT_EQ(own_files(files, inputs[i]), Files{});
                ++stopped;
            }
        }
        EXPECT_TRUE(session_of_a_completed_run);
        EXPECT_LE(status[0] + status[1], 1);  // the run holding the folder completes
    }
    fs::remove_all(errs);
    RecordProperty("runs_stopped_by_the_lock", stopped);
}

TEST(TwoRuns, AFolderThatCannotBeLockedIsRefused) {
    // A folder without read permission cannot be opened to take the lock: the run does not
    // start, since it could not keep another run out. Root reads any folder, so a run
    // started by root runs as an ordinary user.
    const std::string top = test::make_temp_dir("e2e_unlockable");
    ASSERT_EQ(::chmod(top.c_str(), 0711), 0);
    const std::string dir = top + "/run";
    ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
    test::write_file(dir + "/EXAMPLE.RSI", test::example_sounding());
    ASSERT_EQ(::chmod((dir + "/EXAMPLE.RSI").c_str(), 0644), 0);
    // The build folder may be closed to that user (a clone in a private folder): the run is of
    // a copy of the program beside the folder.
    const std::string bin = top + "/ZYR_NH";
    fs::copy_file(ZYR_NH_BINARY, bin);
    ASSERT_EQ(::chmod(bin.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(dir.c_str(), 0333), 0);
    const int status = wait_status(start_program(dir, example_args("EXAMPLE.RSI"), top + "/err", true, bin));
    ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
    if (status == 126) GTEST_SKIP() << "no ordinary user to run as";
    EXPECT_EQ(status, 1);
    EXPECT_EQ(test::read_file(top + "/err"),
              "ZYR_NH: cannot lock the folder " + dir + ": Permission denied; the run does not start\n");
    EXPECT_EQ(files_in(dir), (Files{{"EXAMPLE.RSI", test::example_sounding()}}));
}

TEST(OtherUsers, ALinkLeftInASharedFolderIsNotFollowed) {
    // A folder such as /tmp (sticky, writable by all) where another user has left a link at
    // the name of a listing, to a file of the user who runs: the run does not start. The
    // user's own link there is followed as before. Root makes the link another user's.
    if (::geteuid() != 0) GTEST_SKIP() << "a link of another user needs root";
    const std::string top = test::make_temp_dir("e2e_shared_folder");
    const std::string shared = top + "/shared", own = top + "/own.txt";
    ASSERT_EQ(::mkdir(shared.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    test::write_file(shared + "/S.RSI", test::example_sounding());
    test::write_file(own, "the user's own file\n");
    const std::string link = shared + "/FIELD_LINE_1.DAT";
    ASSERT_EQ(::symlink(own.c_str(), link.c_str()), 0);
    ASSERT_EQ(::lchown(link.c_str(), 65534, 65534), 0);
    const Files before = files_in(shared);
    const auto r = test::run_program(shared, example_args("S.RSI"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "ZYR_NH: the run would write FIELD_LINE_1.DAT, a link that another user left in the shared "
                     "folder " + fs::canonical(shared).string() + "; the run does not start\n");
    EXPECT_EQ(files_in(shared), before);
    EXPECT_EQ(test::read_file(own), "the user's own file\n");

    ASSERT_EQ(::lchown(link.c_str(), 0, 0), 0);
    const auto mine = test::run_program(shared, example_args("S.RSI"));
    EXPECT_EQ(mine.status, 0) << mine.err;
    EXPECT_NE(test::read_file(own), "the user's own file\n");
}

TEST(OtherUsers, AFifoOrFileLeftInASharedFolderIsNeitherReadNorWritten) {
    // Another user's FIFO or file at a name the run writes, or at the end of its chain, in a
    // folder such as /tmp (sticky, writable by all): the run does not start. The FIFO is held
    // open by a reader that never reads, so that a run writing into it would block for good.
    // The user's own files there and the folder owner's are written as before, and so is the
    // user's own FIFO with a reader. Root makes the files another user's.
    if (::geteuid() != 0) GTEST_SKIP() << "a file of another user needs root";
    struct Case {
        const char* what;
        std::string file;  // in the shared folder
        std::string link;  // in a folder of the run's own, a link to the file; "": the run is in the shared folder
        bool fifo;
        uid_t owner, folder_owner;
        std::string line;  // "<S>" for the shared folder's real path; "": the run goes on
        bool relative = false;  // the link names the file from the run's folder
    };
    const std::string head = "ZYR_NH: the run would write ", stop = "; the run does not start\n";
    const std::string left = " that another user left in the shared folder <S>";
    const Case cases[] = {
        {"another user's FIFO at the run log", "ZYR_INVERSION.LOG", "", true, 65534, 0,
         head + "ZYR_INVERSION.LOG, a FIFO" + left + stop},
        {"another user's file at the .OUT", "S.RSI.OUT", "", false, 65534, 0, head + "S.RSI.OUT, a file" + left + stop},
        {"another user's file at a listing", "FIELD_LINE_1.DAT", "", false, 65534, 0,
         head + "FIELD_LINE_1.DAT, a file" + left + stop},
        {"another user's file at the end of a listing's chain", "notes.txt", "FIELD_LINE_1.DAT", false, 65534, 0,
         head + "FIELD_LINE_1.DAT, which leads to <T>/notes.txt, a file" + left + stop},
        {"the user's own file", "FIELD_LINE_1.DAT", "", false, 0, 0, ""},
        {"the folder owner's file", "FIELD_LINE_1.DAT", "", false, 65534, 65534, ""},
        {"the user's own FIFO with a reader", "FIELD_LINE_2.DAT", "", true, 0, 0, ""},
        {"another user's FIFO at the end of a relative link", "fifo", "FIELD_LINE_1.DAT", true, 65534, 0,
         head + "FIELD_LINE_1.DAT, which leads to ../shared/fifo, a FIFO" + left + stop, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string top = test::make_temp_dir("e2e_shared_files");
        const std::string shared = top + "/shared", file = shared + "/" + c.file;
        const std::string run = c.link.empty() ? shared : top + "/run";
        ASSERT_EQ(::mkdir(shared.c_str(), 0755), 0);
        ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
        ASSERT_EQ(::chown(shared.c_str(), c.folder_owner, c.folder_owner), 0);
        if (!c.link.empty()) {
            ASSERT_EQ(::mkdir(run.c_str(), 0755), 0);
            const std::string target = c.relative ? "../shared/" + c.file : file;
            ASSERT_EQ(::symlink(target.c_str(), (run + "/" + c.link).c_str()), 0);
        }
        test::write_file(run + "/S.RSI", test::example_sounding());
        const std::string theirs = "their own file\n";
        if (c.fifo) ASSERT_EQ(::mkfifo(file.c_str(), 0666), 0);
        else test::write_file(file, theirs);
        ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
        ASSERT_EQ(::chown(file.c_str(), c.owner, c.owner), 0);
        // The FIFO's reader: it drains the FIFO only where the run may write into it.
        const int reader = c.fifo ? ::open(file.c_str(), O_RDONLY | O_NONBLOCK) : -1;
        std::atomic<bool> ended{false};
        std::string drained;
        std::thread drain([&] {
            char buf[4096];
            while (reader >= 0 && c.line.empty() && !ended) {
                const ssize_t n = ::read(reader, buf, sizeof buf);
                if (n > 0) drained.append(buf, size_t(n));
                else ::usleep(1000);
            }
        });
        const auto r = test::run_program(run, example_args("S.RSI"));
        ended = true;
        drain.join();
        const std::string line = with_paths(c.line, shared);
        EXPECT_EQ(r.status, line.empty() ? 0 : 1);
        EXPECT_EQ(r.err, line);
        if (line.empty()) {
            EXPECT_NE(c.fifo ? drained : test::read_file(file), c.fifo ? "" : theirs);
        } else if (c.fifo) {
            char byte;
            EXPECT_LE(::read(reader, &byte, 1), 0);  // nothing was written into it
        } else {
            EXPECT_EQ(test::read_file(file), theirs);
        }
        EXPECT_EQ(test::exists(run + "/S.RSI.PRO"), line.empty());
        if (reader >= 0) ::close(reader);
    }
}

TEST(OtherUsers, AFileHeldByAProcessIsJudgedByItself) {
    // A name the run writes linked to /proc/<pid>/fd/<n>, where a process of the user's own
    // holds a file: the file is judged by where its path leads. Where that path does not lead
    // to it (the file removed, or its path deeper than the system's limit), the run cannot
    // tell whether the file lies in a shared folder: another user's file is refused, and the
    // line says what could not be examined; the user's own is written. Root makes the files
    // another user's.
    enum Path { Leads, Removed, TooDeep };
    struct Case {
        const char* what;
        bool theirs;
        Path path;
        std::string line;  // "<S>": the shared folder's real path, "<T>": as made, "<L>": the held link
    };
    const std::string head = "ZYR_NH: the run would write ZYR_NH_CFG.TXT, which leads to ";
    const std::string untold = ", a file another user owns, whose path ";
    const std::string tell = " to tell whether it lies in a shared folder: ", stop = "; the run does not start\n";
    const Case cases[] = {
        {"another user's file in a shared folder", true, Leads,
         head + "<T>/f, a file that another user left in the shared folder <S>" + stop},
        {"another user's file, removed", true, Removed,
         head + "<L>" + untold + "<T>/f (deleted) cannot be examined" + tell + "No such file or directory" + stop},
        {"another user's file, deeper than the path limit", true, TooDeep,
         head + "<L>" + untold + "cannot be read" + tell + "File name too long" + stop},
        {"the user's own file, removed", false, Removed, ""},
        {"the user's own file, deeper than the path limit", false, TooDeep, ""},
    };
    bool skipped = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.theirs && ::geteuid() != 0) {
            skipped = true;
            continue;
        }
        const std::string top = test::make_temp_dir("e2e_held_file");
        const std::string shared = top + "/shared", file = shared + "/f", run = top + "/run";
        ASSERT_EQ(::mkdir(shared.c_str(), 0755), 0);
        ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
        const std::string theirs = "their own file\n";
        test::write_file(file, theirs);
        ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
        if (c.theirs) {
            ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
        }
        const int held = c.path == TooDeep ? test::hold_by_a_deep_name(file, top) : ::open(file.c_str(), O_RDONLY);
        ASSERT_GE(held, 0);
        if (c.path != Leads) {
            ASSERT_EQ(::unlink(file.c_str()), 0);
        }
        const std::string link = "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(held);
        ASSERT_EQ(::mkdir(run.c_str(), 0755), 0);
        test::write_file(run + "/S.RSI", test::example_sounding());
        ASSERT_EQ(::symlink(link.c_str(), (run + "/ZYR_NH_CFG.TXT").c_str()), 0);
        const auto r = test::run_program(run, example_args("S.RSI"));
        const std::string line = with_paths(c.line, shared, link);
        EXPECT_EQ(r.status, line.empty() ? 0 : 1);
        EXPECT_EQ(r.err, line);
        EXPECT_EQ(test::read_file(link).empty(), false);
        EXPECT_EQ(test::read_file(link) == theirs, !line.empty());
        ::close(held);
    }
    if (skipped) GTEST_SKIP() << "a file of another user needs root";
}

TEST(OtherUsers, AFileMetAsItIsOpenedIsNamedByWhoseItIs) {
    // A link made while the run goes on, to a FIFO in a shared folder that nothing reads:
    // another user's is refused by the rule for such files, as it is with a reader; the user's
    // own keeps the system's reason. A link to /proc/<pid>/fd/<n>, where a process of the
    // user's holds another user's file of the shared folder, is refused by where the file's
    // path leads, or, once the file is removed, because where it lies cannot be told. The run
    // writes FIELD_LINE_1.DAT into a FIFO of the test's, which holds it there, its buffer full,
    // while the link is made at FIELD_LINE_2.DAT, the file it opens next. Root makes the FIFO
    // and the file another user's.
    enum Target { Fifo, Held, HeldRemoved };
    struct Case {
        const char* what;
        bool theirs;
        Target target;
        std::string reason;  // "<S>" for the shared folder's real path, "<T>" as the link names it, "<L>" the link
    };
    const Case cases[] = {
        {"another user's FIFO", true, Fifo,
         "it leads to <T>/fifo, a FIFO that another user left in the shared folder <S>"},
        {"the user's own FIFO", false, Fifo, "No such device or address"},
        {"another user's file held by a process", true, Held,
         "it leads to <T>/f, a file that another user left in the shared folder <S>"},
        {"another user's file held by a process, removed", true, HeldRemoved,
         "it leads to <L>, a file another user owns, whose path <T>/f (deleted) cannot be examined to tell whether "
         "it lies in a shared folder: No such file or directory"},
    };
    bool skipped = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.theirs && ::geteuid() != 0) {
            skipped = true;
            continue;
        }
        const std::string top = test::make_temp_dir("e2e_fifo_no_reader");
        const std::string shared = top + "/shared", fifo = shared + "/fifo", run = top + "/run";
        ASSERT_EQ(::mkdir(shared.c_str(), 0755), 0);
        ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
        ASSERT_EQ(::chmod(fifo.c_str(), 0666), 0);
        const std::string file = shared + "/f", theirs = "their own file\n";
        test::write_file(file, theirs);
        ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
        if (c.theirs) {
            ASSERT_EQ(::chown(fifo.c_str(), 65534, 65534), 0);
            ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
        }
        const int holder = ::open(file.c_str(), O_RDONLY);
        ASSERT_GE(holder, 0);
        if (c.target == HeldRemoved) {
            ASSERT_EQ(::unlink(file.c_str()), 0);
        }
        const std::string link = c.target == Fifo ? fifo : "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(holder);
        ASSERT_EQ(::mkdir(run.c_str(), 0755), 0);
        test::write_file(run + "/S.RSI", test::example_sounding());
        const std::string held = run + "/FIELD_LINE_1.DAT";
        ASSERT_EQ(::mkfifo(held.c_str(), 0644), 0);
        const int reader = ::open(held.c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader, 0);
        const int capacity = ::fcntl(reader, F_SETPIPE_SZ, 4096) >= 0 ? ::fcntl(reader, F_GETPIPE_SZ) : -1;
        ASSERT_GT(capacity, 0);
        const pid_t pid = start_program(run, example_args("S.RSI"), top + "/err");
        // The run is held once the FIFO is full: FIELD_LINE_1.DAT is longer than its buffer.
        int queued = 0, st = 0;
        for (int tenth = 0; tenth < 600 && queued < capacity && ::waitpid(pid, &st, WNOHANG) == 0; ++tenth) {
            ::usleep(100000);
            ASSERT_EQ(::ioctl(reader, FIONREAD, &queued), 0);
        }
        ASSERT_EQ(queued, capacity);
        ASSERT_EQ(::symlink(link.c_str(), (run + "/FIELD_LINE_2.DAT").c_str()), 0);
        // Drained until the run closes it, or for a minute at most: a run held longer hangs.
        std::string drained;
        char buf[4096];
        for (int idle = 0, n; idle < 60000 && (n = int(::read(reader, buf, sizeof buf))) != 0;) {
            if (n > 0) {
                drained.append(buf, size_t(n));
            } else {
                ::usleep(1000);
                ++idle;
            }
        }
        ::close(reader);
        EXPECT_EQ(wait_status(pid), 1);
        const std::string line = with_paths("ZYR_NH: cannot write the listing file FIELD_LINE_2.DAT: " + c.reason + "\n",
                                            shared, link);
        EXPECT_EQ(test::read_file(top + "/err"), line);
        EXPECT_GT(drained.size(), size_t(capacity));
        EXPECT_FALSE(test::read_file(run + "/S.RSI.PRO").empty());
        EXPECT_EQ(test::read_file("/proc/self/fd/" + std::to_string(holder)), theirs);
        ::close(holder);
    }
    if (skipped) GTEST_SKIP() << "a FIFO or file of another user needs root";
}

TEST(OtherUsers, ASecondNameIsRefusedWhereTheGeospaceFolderCannotBeListed) {
    // The geospace folder or a month folder may be entered but not listed (mode 311): the
    // check cannot find the data files, so a listing that is a hard link to the Dst file would
    // go unseen. Such a second name is refused. So is any link or second name where an entry
    // the listing names cannot be examined (every entry of a folder that may be read but not
    // searched, mode 644, or a link into a private folder, mode 000), and the line names the
    // entry: a link may come out of that folder at the file behind the entry by another path
    // (an archive the data file links to). A fault that is known is named first: a listing
    // that is a hard link to the input is refused at the input's turn. A folder that is not a
    // month folder (named YYYY-MM) holds no data the run reads: when it cannot be listed, a
    // link of the run's own is written as anywhere else. The modes close the folders to their
    // owner too; started by root, the run is of an ordinary user (root lists any folder), from
    // a copy of the program beside the folders.
    enum Listing { DataHardLink, OwnHardLink, OwnLink, ArchiveLink, InputHardLink };
    struct Case {
        const char* what;
        std::string closed;  // the folder closed to the user, under the case's folder
        mode_t mode;
        std::string entry;  // a link under the geospace folder into the private folder; "" none
        std::string target;
        Listing listing;
        std::string line;
        bool starts = false;  // the run starts despite the line
    };
    const std::string head = "ZYR_NH: the run would write FIELD_LINE_1.DAT, a hard link, but cannot ";
    const std::string why = " to tell whether it leads to the data: Permission denied; the run does not start\n";
    const std::string list = head + "list the geospace data folder ", examine = head + "examine the geospace entry ";
    const std::string examine_link = "ZYR_NH: the run would write FIELD_LINE_1.DAT, a link, but cannot examine the "
                                     "geospace entry ";
    const std::string mfi = "2005-03/ac_h0_mfi_20050301_v01.cdf";
    const Case cases[] = {
        {"a geospace folder that cannot be listed", "geo", 0311, "", "", DataHardLink, list + "../geo" + why},
        {"a geospace folder that cannot be searched", "geo", 0644, "", "", DataHardLink,
         examine + "../geo/2005-03" + why},
        {"a month folder that cannot be searched", "geo/2005-03", 0644, "", "", DataHardLink,
         examine + "../geo/2005-03/Dst2005-03.txt" + why},
        {"a back-up folder that cannot be listed", "geo/back-up", 0000, "", "", OwnLink, ""},
        {"a month folder linked into a private folder, a hard link", "priv", 0000, "2005-02", "../priv/2005-02",
         OwnHardLink, examine + "../geo/2005-02" + why},
        {"a month folder linked into a private folder, a link", "priv", 0000, "2005-02", "../priv/2005-02", OwnLink,
         examine_link + "../geo/2005-02" + why},
        {"a data file linked into a private folder, a hard link", "priv", 0000, mfi, "../../priv/x.cdf", OwnHardLink,
         examine + "../geo/" + mfi + why},
        {"a data file linked into a private folder, a link", "priv", 0000, mfi, "../../priv/x.cdf", OwnLink,
         examine_link + "../geo/" + mfi + why},
        {"a link out to the archive a Dst file behind an entry links to", "geo/2005-02", 0644,
         "2005-02/Dst2005-02.txt", "../../archive/dst.txt", ArchiveLink, examine_link + "../geo/2005-02/Dst2005-02.txt" + why},
        {"a hard link to the input", "priv", 0000, "2005-02", "../priv/2005-02", InputHardLink,
         "ZYR_NH: cannot open the input file S.RSI: it is also a file the run writes (FIELD_LINE_1.DAT)\n1\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string top = test::make_temp_dir("e2e_unlisted_geo");
        ASSERT_EQ(::chmod(top.c_str(), 0755), 0);
        const std::string geo = top + "/geo", run = top + "/run";
        fs::copy(kExamples + "/geospace", geo, fs::copy_options::recursive);
        fs::create_directory(geo + "/back-up");
        fs::create_directories(top + "/priv/2005-02");
        test::write_file(top + "/priv/x.cdf", "another user's archive\n");
        fs::create_directories(top + "/archive");
        test::write_file(top + "/archive/dst.txt", "archived Dst\n");
        ASSERT_EQ(::chmod((top + "/archive/dst.txt").c_str(), 0666), 0);
        if (!c.entry.empty()) {
            fs::create_directories(fs::path(geo + "/" + c.entry).parent_path());
            ASSERT_EQ(::symlink(c.target.c_str(), (geo + "/" + c.entry).c_str()), 0);
        }
        ASSERT_EQ(::mkdir(run.c_str(), 0777), 0);
        ASSERT_EQ(::chmod(run.c_str(), 0777), 0);
        test::write_file(run + "/S.RSI", test::example_sounding());
        test::write_file(run + "/fl1.txt", "");
        ASSERT_EQ(::chmod((run + "/fl1.txt").c_str(), 0666), 0);
        const std::string dst = geo + "/2005-03/Dst2005-03.txt", data = test::read_file(dst);
        ASSERT_EQ(::chmod(dst.c_str(), 0666), 0);
        const std::string listing = run + "/FIELD_LINE_1.DAT";
        switch (c.listing) {
        case DataHardLink: ASSERT_EQ(::link(dst.c_str(), listing.c_str()), 0); break;
        case OwnHardLink: ASSERT_EQ(::link((run + "/fl1.txt").c_str(), listing.c_str()), 0); break;
        case OwnLink: ASSERT_EQ(::symlink("fl1.txt", listing.c_str()), 0); break;
        case ArchiveLink: ASSERT_EQ(::symlink("../archive/dst.txt", listing.c_str()), 0); break;
        case InputHardLink: ASSERT_EQ(::link((run + "/S.RSI").c_str(), listing.c_str()), 0); break;
        }
        const std::string closed = top + "/" + c.closed;
        ASSERT_EQ(::chmod(closed.c_str(), c.mode), 0);  // no one but root may list or search it
        const std::string bin = top + "/ZYR_NH";
        fs::copy_file(ZYR_NH_BINARY, bin);
        ASSERT_EQ(::chmod(bin.c_str(), 0755), 0);
        auto args = example_args("S.RSI");
        args.back() = "../geo";
        const int status = wait_status(start_program(run, args, top + "/err", true, bin));
        ASSERT_EQ(::chmod(closed.c_str(), 0755), 0);
        if (status == 126) GTEST_SKIP() << "no ordinary user to run as";
        EXPECT_EQ(status, c.line.empty() ? 0 : 1);
        EXPECT_EQ(test::read_file(top + "/err"), c.line);
        EXPECT_EQ(test::read_file(dst), data);
        EXPECT_EQ(test::read_file(top + "/archive/dst.txt"), "archived Dst\n");
        EXPECT_EQ(test::read_file(run + "/S.RSI"), test::example_sounding());
        EXPECT_EQ(test::exists(run + "/ZYR_INVERSION.LOG"), c.line.empty() || c.starts);
        EXPECT_EQ(test::read_file(run + "/fl1.txt").empty(), !c.line.empty());
    }
}

TEST(ClosedStreams, NeverReceiveTheRunsFiles) {
    // A run started with standard output and error closed (and input too) writes the files
    // of a run started with them open: no message lands in a file of the run. The list has a
    // missing file (a line on standard error) and a sounding of 2015 (the year warning on
    // standard output; no data for that year, so the run ends there).
    std::string y2015 = test::example_sounding();
    y2015.replace(y2015.find("2005  3 15"), 4, "2015");
    const auto prepare = [&](const std::string& dir) {
        test::write_file(dir + "/EXAMPLE.RSI", test::example_sounding());
        test::write_file(dir + "/Y2015.RSI", y2015);
        test::write_file(dir + "/FILELIST.TMP", "MISSING.RSI\nEXAMPLE.RSI\nY2015.RSI\n");
    };
    const std::string open_dir = test::make_temp_dir("e2e_streams_open");
    prepare(open_dir);
    const auto open_run = test::run_program(open_dir, example_args("*"));
    EXPECT_EQ(open_run.status, 18);
    EXPECT_TRUE(contains(open_run.err, "MISSING.RSI"));
    EXPECT_FALSE(open_run.out.empty());
    const Files expected = files_in(open_dir);
    for (const std::vector<int>& closed : {std::vector<int>{1, 2}, std::vector<int>{0, 1, 2}}) {
        SCOPED_TRACE(closed.size());
        const std::string dir = test::make_temp_dir("e2e_streams_closed");
        prepare(dir);
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (::chdir(dir.c_str()) != 0) ::_exit(127);
            for (const int fd : closed) ::close(fd);
            const std::vector<std::string> args = example_args("*");
            std::vector<char*> argv{const_cast<char*>(ZYR_NH_BINARY)};
            for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(ZYR_NH_BINARY, argv.data());
            ::_exit(127);
        }
        EXPECT_EQ(wait_status(pid), 18);
        EXPECT_EQ(files_in(dir), expected);
    }
}

}  // namespace
}  // namespace zyr
