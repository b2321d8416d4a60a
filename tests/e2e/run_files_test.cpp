// Whole runs checking the files a run writes as a set: each in the run's own folder, each a
// file of its own (never two names of one file), and each failure to write or remove one
// named without hiding the failure of the sounding itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <set>
#include <sys/stat.h>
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
        const std::string rel = e.path().lexically_relative(dir).string();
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

// A run's folder set up for one case: the soundings (by path under the folder), folders,
// links (symbolic with the target as written, or hard with the target relative to the
// link's folder; a target made first when asked), FILELIST.TMP, and a copy of the example's
// geospace data under geo/ when asked.
struct Link {
    std::string at, to;
    bool hard;
    bool make_target;
};
Link sym(const std::string& at, const std::string& to, bool make_target = false) { return {at, to, false, make_target}; }
Link hard(const std::string& at, const std::string& to, bool make_target = false) { return {at, to, true, make_target}; }
struct RunFolder {
    std::vector<std::string> soundings = {};
    std::vector<std::string> folders = {};
    std::vector<Link> links = {};
    std::string list = "";  // FILELIST.TMP; "" lists the soundings' file names
    bool geo = false;
    std::vector<Link> spellings = {};  // links made in every folder of the case
    std::vector<std::pair<std::string, std::string>> moves = {};  // made before the links (from, to)
};

void make_folder(const std::string& dir, const RunFolder& s, bool with_links) {
    if (s.geo) fs::copy(std::string(ZYR_SOURCE_DIR) + "/examples/geospace", dir + "/geo", fs::copy_options::recursive);
    for (const auto& f : s.folders) fs::create_directories(dir + "/" + f);
    for (const auto& [from, to] : s.moves) fs::rename(dir + "/" + from, dir + "/" + to);
    std::string list;
    for (const auto& name : s.soundings) {
        test::write_file(dir + "/" + name, test::example_sounding());
        list += fs::path(name).filename().string() + "\n";
    }
    test::write_file(dir + "/FILELIST.TMP", s.list.empty() ? list : s.list);
    std::vector<Link> links = s.spellings;
    if (with_links) links.insert(links.end(), s.links.begin(), s.links.end());
    for (const auto& l : links) {
        const std::string at = dir + "/" + l.at;
        const std::string target = (fs::path(at).parent_path() / l.to).string();
        if (l.make_target && !test::exists(target)) test::write_file(target, "the earlier file\n");
        ASSERT_EQ(l.hard ? ::link(target.c_str(), at.c_str()) : ::symlink(l.to.c_str(), at.c_str()), 0) << l.at;
    }
}

TEST(RunFiles, TwoNamesOfOneWrittenFileStopTheRunBeforeItStarts) {
    // Each case: what would be lost, the run's input argument and folder, and the line that
    // names it. A name the run writes through is the file it reaches: a symbolic link that
    // dangles creates its target, so it counts as that file.
    struct Case {
        const char* what;
        std::string input;
        RunFolder setup;
        std::string line;
    };
    const std::string both = "ZYR_NH: the run would write both ";
    const std::string stop = ", which are one file; the run does not start\n";
    const Case cases[] = {
        {".OUT to .PRO", "S.RSI", {.soundings = {"S.RSI"}, .links = {sym("S.RSI.OUT", "S.RSI.PRO", true)}},
         both + "S.RSI.OUT and S.RSI.PRO" + stop},
        {".OUT to a .PRO not there yet", "S.RSI", {.soundings = {"S.RSI"}, .links = {sym("S.RSI.OUT", "S.RSI.PRO")}},
         both + "S.RSI.OUT and S.RSI.PRO" + stop},
        {".OUT to the run log", "S.RSI",
         {.soundings = {"S.RSI"}, .links = {sym("S.RSI.OUT", "ZYR_INVERSION.LOG", true)}},
         both + "ZYR_INVERSION.LOG and S.RSI.OUT" + stop},
        {".OUT to a run log not there yet", "S.RSI",
         {.soundings = {"S.RSI"}, .links = {sym("S.RSI.OUT", "./ZYR_INVERSION.LOG")}},
         both + "ZYR_INVERSION.LOG and S.RSI.OUT" + stop},
        {"an .OUT to the list", "sub/*",
         {.soundings = {"sub/A.RSI", "sub/B.RSI", "sub/C.RSI"}, .folders = {"sub"},
          .links = {sym("sub/A.RSI.OUT", "../FILELIST.TMP")}},
         "ZYR_NH: the file list FILELIST.TMP is also a file the run writes (sub/A.RSI.OUT); the run does not start\n"},
        // lnk/.. is the folder above lnk's target, not this one: other/S.RSI is a file of its
        // own, whose .OUT is the third input.
        {"an .OUT through a link and the folder above it", "*",
         {.soundings = {"S.RSI", "T.RSI", "other/S.RSI"}, .folders = {"other/real"},
          .links = {sym("lnk", "other/real"), hard("other/S.RSI.OUT", "../T.RSI")},
          .list = "S.RSI\nlnk/../S.RSI\nT.RSI\n"},
         "ZYR_NH: the input file T.RSI is also a file the run writes (lnk/../S.RSI.OUT); the run does not start\n"},
        {"a listing into the geospace data", "S.RSI",
         {.soundings = {"S.RSI"}, .links = {sym("FIELD_LINE_1.DAT", "geo/2005-03/Dst2005-03.txt")}, .geo = true},
         "ZYR_NH: the run would write FIELD_LINE_1.DAT, a link to the geospace data file "
         "geo/2005-03/Dst2005-03.txt; the run does not start\n"},
        // A dangling link would make a new data file of the month, taken as the day's newest.
        {"an .OUT dangling into a month folder", "S.RSI",
         {.soundings = {"S.RSI"}, .links = {sym("S.RSI.OUT", "geo/2005-03/ac_h0_swe_20050315_v99.cdf")}, .geo = true},
         "ZYR_NH: the run would write S.RSI.OUT, a link into the geospace data folder geo/2005-03; the run does not "
         "start\n"},
        {"the summary dangling into a month folder", "S.RSI",
         {.soundings = {"S.RSI"}, .links = {sym("ZYR_NH_CFG.TXT", "geo/2005-03/ac_h0_mfi_20050315_v02.cdf")}, .geo = true},
         "ZYR_NH: the run would write ZYR_NH_CFG.TXT, a link into the geospace data folder geo/2005-03; the run does "
         "not start\n"},
        // The data are compared as files, wherever their folders or they themselves really lie.
        {"a month folder that is a link to an archive", "S.RSI",
         {.soundings = {"S.RSI"}, .folders = {"archive"},
          .links = {sym("geo/2005-03", "../archive/2005-03"), sym("MFD_MESSAGE.LOG", "geo/2005-03/Dst2005-03.txt")},
          .geo = true, .moves = {{"geo/2005-03", "archive/2005-03"}}},
         "ZYR_NH: the run would write MFD_MESSAGE.LOG, a link to the geospace data file geo/2005-03/Dst2005-03.txt; "
         "the run does not start\n"},
        {"a data file that is a link to an archive", "S.RSI",
         {.soundings = {"S.RSI"}, .folders = {"archive"},
          .links = {sym("geo/2005-03/Dst2005-03.txt", "../../archive/Dst2005-03.txt"),
                    sym("FIELD_LINE_1.DAT", "geo/2005-03/Dst2005-03.txt")},
          .geo = true, .moves = {{"geo/2005-03/Dst2005-03.txt", "archive/Dst2005-03.txt"}}},
         "ZYR_NH: the run would write FIELD_LINE_1.DAT, a link to the geospace data file geo/2005-03/Dst2005-03.txt; "
         "the run does not start\n"},
        {"an .OUT hard-linked to a data file", "S.RSI",
         {.soundings = {"S.RSI"}, .links = {hard("S.RSI.OUT", "geo/2005-03/ac_h0_mfi_20050315_v01.cdf")}, .geo = true},
         "ZYR_NH: the run would write S.RSI.OUT, a hard link to the geospace data file "
         "geo/2005-03/ac_h0_mfi_20050315_v01.cdf; the run does not start\n"},
        // A name the run removes is absent when the names written through it are written: the
        // run's own .POS is made there, and the listing would replace it.
        {"a listing through a .POS the run removes", "S.RSI",
         {.soundings = {"S.RSI"},
          .links = {sym("S.RSI.POS", "/dev/null"), sym("fHRI_RAY(UNTIPARALLEL).DAT", "S.RSI.POS")}},
         both + "fHRI_RAY(UNTIPARALLEL).DAT and S.RSI.POS" + stop},
        {"an .OUT through another input's .PRO", "d/*",
         {.soundings = {"d/A.RSI", "d/B.RSI"}, .folders = {"d"},
          .links = {sym("d/A.RSI.PRO", "/dev/null"), sym("d/B.RSI.OUT", "A.RSI.PRO")}},
         both + "d/A.RSI.PRO and d/B.RSI.OUT" + stop},
        {"a listing linked to a month folder", "S.RSI",
         {.soundings = {"S.RSI"}, .links = {sym("FIELD_LINE_1.DAT", "geo/2005-03")}, .geo = true},
         "ZYR_NH: the run would write FIELD_LINE_1.DAT, a link to the geospace data folder geo/2005-03; the run "
         "does not start\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = test::make_temp_dir("e2e_one_file");
        make_folder(dir, c.setup, true);
        const Tree before = tree_of(dir);
        auto args = example_args(c.input);
        if (c.setup.geo) args.back() = "geo";
        const auto r = test::run_program(dir, args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.line);
        EXPECT_EQ(tree_of(dir), before);  // nothing written, nothing removed
    }
}

// The regular files under a folder by name (a link to one by the file's contents), with the
// folder's path in them masked, and whether any two regular files are one file.
std::pair<Tree, bool> files_and_sharing(const std::string& dir) {
    Tree files;
    std::set<std::pair<dev_t, ino_t>> ids;
    bool shared = false;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        const std::string rel = e.path().lexically_relative(dir).string();
        struct stat st;
        if (rel == ".stdout" || rel == ".stderr" || ::lstat(e.path().c_str(), &st) != 0) continue;
        if (S_ISREG(st.st_mode)) shared = !ids.insert({st.st_dev, st.st_ino}).second || shared;
        else if (!S_ISLNK(st.st_mode) || ::stat(e.path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        std::string text = test::read_file(e.path().string());
        for (size_t p = text.find(dir); p != std::string::npos; p = text.find(dir, p)) text.replace(p, dir.size(), "<DIR>");
        files[rel] = text;
    }
    return {files, shared};
}

TEST(RunFiles, RunsThatLoseNothingGoOn) {
    // Each case runs as in a folder without its links: every file the run writes is the same
    // and a file of its own. A link at a name removed before it is written (.PRO, .POS,
    // .FDL) is removed, never followed; one file listed by several spellings is one input,
    // run each time it is listed; an input that cannot be opened writes nothing.
    struct Case {
        const char* what;
        std::string input;
        std::string folder;  // the run's folder under the case's folder
        RunFolder setup;
        int status;
        std::string err;
    };
    const Case cases[] = {
        {".FDL hard-linked to a listing", "S.RSI", "",
         {.soundings = {"S.RSI"}, .links = {hard("S.RSI.FDL", "FIELD_LINE_1.DAT", true)}}, 0, ""},
        {".PRO a link to the .OUT", "S.RSI", "",
         {.soundings = {"S.RSI"}, .links = {sym("S.RSI.PRO", "S.RSI.OUT", true)}}, 0, ""},
        {"a .POS hard-linked to another input's .PRO", "*", "",
         {.soundings = {"A.RSI", "B.RSI"}, .links = {hard("B.RSI.POS", "A.RSI.PRO", true)}}, 0, ""},
        {"an .OUT hard-linked to another input's .PRO", "d/*", "",
         {.soundings = {"d/A.RSI", "d/B.RSI"}, .folders = {"d"}, .links = {hard("d/A.RSI.OUT", "B.RSI.PRO", true)}}, 0,
         ""},
        {"one input by three spellings", "*", "",
         {.soundings = {"A.RSI"}, .list = "A.RSI\n<DIR>/A.RSI\nhere/A.RSI\n", .spellings = {sym("here", ".")}}, 0, ""},
        {"a missing input whose .OUT is a link", "*", "",
         {.soundings = {"A.RSI", "B.RSI"}, .links = {sym("M.RSI.OUT", "A.RSI.OUT")}, .list = "A.RSI\nM.RSI\nB.RSI\n"}, 1,
         "ZYR_NH: cannot open the input file M.RSI: No such file or directory\n1\n"},
        // Only inputs found at the start had their files checked: one the run itself makes
        // before its turn is refused then.
        {"an input made by the run before its turn", "*", "", {.soundings = {"A.RSI"}, .list = "A.RSI\nA.RSI.OUT\n"}, 1,
         "ZYR_NH: cannot open the input file A.RSI.OUT: it could not be opened when the run started, so its files "
         "were not checked\n1\n"},
        {"a run inside the geospace folder", "S.RSI", "geo/run",
         {.soundings = {"geo/run/S.RSI"}, .folders = {"geo/run"},
          .links = {sym("geo/run/S.RSI.PRO", "../2005-03/Dst2005-03.txt")}, .geo = true},
         0, ""},
        // fHRI_RAY.DAT is a name the run never writes.
        {"fHRI_RAY.DAT a link to the input", "S.RSI", "", {.soundings = {"S.RSI"}, .links = {sym("fHRI_RAY.DAT", "S.RSI")}},
         0, ""},
        {"fHRI_RAY.DAT a link to a listing", "S.RSI", "",
         {.soundings = {"S.RSI"}, .links = {sym("fHRI_RAY.DAT", "FIELD_LINE_1.DAT")}}, 0, ""},
        {"fHRI_RAY.DAT a link to a listed input", "*", "",
         {.soundings = {"A.RSI", "B.RSI"}, .links = {sym("fHRI_RAY.DAT", "A.RSI")}}, 0, ""},
        // The guard keeps the data files: any other file in a month folder is written as
        // anywhere else.
        {"a listing linked to a new file in a month folder", "S.RSI", "geo/2005-03",
         {.soundings = {"geo/2005-03/S.RSI"}, .links = {sym("geo/2005-03/FIELD_LINE_1.DAT", "fl1.keep")}, .geo = true},
         0, ""},
        // Only a folder named YYYY-MM is a month folder: a back-up beside them holds no data
        // the run reads.
        {"a listing linked to a data-named copy in a back-up folder", "S.RSI", "geo/run",
         {.soundings = {"geo/run/S.RSI"}, .folders = {"geo/run", "geo/back-up"},
          .links = {sym("geo/run/FIELD_LINE_1.DAT", "../back-up/ac_h0_mfi_20050315_v01.cdf", true)}, .geo = true},
         0, ""},
        {"an .OUT dangling into a back-up folder", "S.RSI", "geo/run",
         {.soundings = {"geo/run/S.RSI"}, .folders = {"geo/run", "geo/back-up"},
          .links = {sym("geo/run/S.RSI.OUT", "../back-up/ac_h0_swe_20050315_v99.cdf")}, .geo = true},
         0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::pair<Tree, bool>> runs;
        for (const bool with_links : {false, true}) {
            const std::string dir = test::make_temp_dir("e2e_no_loss");
            RunFolder setup = c.setup;
            const size_t at = setup.list.find("<DIR>");
            if (at != std::string::npos) setup.list.replace(at, 5, dir);
            make_folder(dir, setup, with_links);
            auto args = example_args(c.input);
            if (setup.geo) args.back() = "..";
            const auto r = test::run_program(dir + "/" + c.folder, args);
            EXPECT_EQ(r.status, c.status);
            EXPECT_EQ(r.err, c.err);
            runs.push_back(files_and_sharing(dir));
        }
        const auto& [plain, plain_shared] = runs[0];
        const auto& [linked, linked_shared] = runs[1];
        EXPECT_FALSE(linked_shared);
        for (const auto& [name, text] : plain) {
            SCOPED_TRACE(name);
            ASSERT_EQ(linked.count(name), 1u);
            EXPECT_EQ(linked.at(name), text);
        }
    }
}

TEST(RunFiles, AFileOpenedForWritingThatIsOneTheRunHoldsIsNotWritten) {
    // A listing linked to each descriptor the run may hold during a sounding: no name shows
    // what it reaches, the file opened does. It is closed untouched, the line says why, and
    // every other file is as in a run without the link, the input and the data included.
    const std::string listing = "fHRI_RAY(UNTIPARALLEL).DAT";
    const RunFolder setup = {.soundings = {"S.RSI"}, .geo = true};
    auto args = example_args("S.RSI");
    args.back() = "geo";
    const std::string plain_dir = test::make_temp_dir("e2e_fd_plain");
    make_folder(plain_dir, setup, false);
    const auto plain_run = test::run_program(plain_dir, args);
    ASSERT_EQ(plain_run.status, 0) << plain_run.err;
    const auto [plain, plain_shared] = files_and_sharing(plain_dir);
    bool output_named = false;
    for (const int fd : {3, 4, 5, 6, 7, 8, 9}) {
        SCOPED_TRACE(fd);
        const std::string dir = test::make_temp_dir("e2e_fd");
        make_folder(dir, setup, false);
        ASSERT_EQ(::symlink(("/dev/fd/" + std::to_string(fd)).c_str(), (dir + "/" + listing).c_str()), 0);
        const auto r = test::run_program(dir, args);
        EXPECT_EQ(r.status, 1);
        const std::string line = "ZYR_NH: cannot write the listing file " + listing + ": ";
        EXPECT_EQ(r.err.rfind(line, 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        output_named = output_named || r.err == line + "it is also S.RSI.OUT, which the run is writing\n";
        const auto [files, shared] = files_and_sharing(dir);
        EXPECT_FALSE(shared);
        for (const auto& [name, text] : plain) {
            SCOPED_TRACE(name);
            if (name == listing) continue;
            ASSERT_EQ(files.count(name), 1u);
            EXPECT_EQ(files.at(name), text);
        }
    }
    EXPECT_TRUE(output_named);
}

TEST(RunFiles, AFileTheRunStartsWithIsNeverWritten) {
    // The files behind the descriptors a run starts with are the caller's: the input read from
    // a file, a history the output is added to, an audit file passed on. A name the run writes
    // that is one of them, by a link, a hard link or its own name, stops the run before it
    // starts, with nothing removed or written (the line goes where the standard error goes).
    struct Case {
        const char* what;
        std::vector<Link> links;
        std::vector<test::Redirection> redirections;
        std::string line;
    };
    const int append = O_WRONLY | O_APPEND;
    const std::string listing = "fHRI_RAY(UNTIPARALLEL).DAT", head = "ZYR_NH: the run would write ";
    const std::string stop = "; the run does not start\n";
    const Case cases[] = {
        {"the summary linked to the standard input", {sym("ZYR_NH_CFG.TXT", "/dev/fd/0")}, {{0, "kept.txt"}},
         head + "ZYR_NH_CFG.TXT: it is also the standard input" + stop},
        {"a listing linked to the standard output", {sym(listing, "/dev/fd/1")}, {},
         head + listing + ": it is also the standard output" + stop},
        {"a listing linked to the standard error", {sym(listing, "/dev/fd/2")}, {},
         head + listing + ": it is also the standard error" + stop},
        {"a listing linked to a descriptor passed on", {sym("FIELD_LINE_1.DAT", "/proc/self/fd/3")},
         {{3, "audit.txt", append}},
         head + "FIELD_LINE_1.DAT: it is also the file open on descriptor 3 when the run started" + stop},
        {"the message file a hard link to the history", {hard("MFD_MESSAGE.LOG", "history.txt")},
         {{1, "history.txt", append}}, head + "MFD_MESSAGE.LOG: it is also the standard output" + stop},
        {"the standard output on the .OUT", {}, {{1, "S.RSI.OUT", append}},
         head + "S.RSI.OUT: it is also the standard output" + stop},
        // The .PRO is removed as the input's turn comes: the line would be lost with it.
        {"the standard error on the .PRO", {}, {{2, "S.RSI.PRO", append}},
         head + "S.RSI.PRO: it is also the standard error" + stop},
        // The descriptor's link names a path that no longer leads to its file.
        {"the summary linked to a descriptor whose file was removed", {sym("ZYR_NH_CFG.TXT", "/dev/fd/3")},
         {{3, "gone.txt", append, -1, true}},
         head + "ZYR_NH_CFG.TXT: it is also the file open on descriptor 3 when the run started" + stop},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = test::make_temp_dir("e2e_starting_files");
        for (const char* name : {"kept.txt", "audit.txt", "history.txt"}) test::write_file(dir + "/" + name, name);
        for (const auto& to : c.redirections) test::write_file(dir + "/" + to.file, "");
        make_folder(dir, {.soundings = {"S.RSI"}, .links = c.links}, true);
        Tree expected = tree_of(dir);
        for (const auto& to : c.redirections)
            if (to.removed) expected.erase(to.file);
        const test::Redirection* to_stderr = nullptr;
        for (const auto& to : c.redirections)
            if (to.fd == 2) to_stderr = &to;
        if (to_stderr) expected[to_stderr->file] += c.line;
        const auto r = test::run_program(dir, example_args("S.RSI"), c.redirections);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, to_stderr ? "" : c.line);
        EXPECT_EQ(tree_of(dir), expected);
    }

    // Redirections to files the run does not write: the run writes what it writes without.
    const std::string plain_dir = test::make_temp_dir("e2e_starting_plain");
    make_folder(plain_dir, {.soundings = {"S.RSI"}}, false);
    ASSERT_EQ(test::run_program(plain_dir, example_args("S.RSI")).status, 0);
    const std::string dir = test::make_temp_dir("e2e_starting_others");
    make_folder(dir, {.soundings = {"S.RSI"}}, false);
    test::write_file(dir + "/in.txt", "in\n");
    test::write_file(dir + "/audit.txt", "audit\n");
    const auto r = test::run_program(dir, example_args("S.RSI"),
                                     {{0, "in.txt"}, {1, "out.txt", O_WRONLY | O_TRUNC}, {2, "", 0, 1}, {3, "audit.txt", append}});
    EXPECT_EQ(r.status, 0);
    Tree expected = files_and_sharing(plain_dir).first;
    expected.insert({{"in.txt", "in\n"}, {"audit.txt", "audit\n"}, {"out.txt", ""}});
    EXPECT_EQ(files_and_sharing(dir), std::make_pair(expected, false));
}

TEST(RunFiles, ListingsLinkedToOneDeviceAreNoClash) {
    // Several names may well write into /dev/null, or into a pipe on the standard output:
    // nothing written there is kept anyway.
    struct Case {
        const char* what;
        std::vector<std::string> names;
        const char* to;
        std::vector<test::Redirection> redirections;
    };
    const Case cases[] = {
        {"/dev/null", {"FIELD_LINE_1.DAT", "FIELD_LINE_2.DAT", "S.RSI.FDL"}, "/dev/null", {}},
        {"a pipe on the standard output", {"ZYR_NH_CFG.TXT", "MFD_MESSAGE.LOG"}, "/proc/self/fd/1",
         {{1, "", 0, -1, false, true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = test::make_temp_dir("e2e_dev_null");
        test::write_file(dir + "/S.RSI", test::example_sounding());
        for (const auto& name : c.names) ASSERT_EQ(::symlink(c.to, (dir + "/" + name).c_str()), 0);
        const auto r = test::run_program(dir, example_args("S.RSI"), c.redirections);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_FALSE(test::read_file(dir + "/S.RSI.PRO").empty());
    }
}

TEST(RunFiles, AFileHeldByAProcessIsTheFileItself) {
    // A name the run writes linked to /proc/<pid>/fd/<n>, where a process of the user's own
    // holds a file by a name deeper than the system's path limit: the link's text cannot be
    // read back, but the file it holds is compared as itself, with the geospace data, the
    // inputs and the other names written. Nothing is written or removed.
    struct Case {
        const char* what;
        std::string input;
        RunFolder setup;
        std::string held;  // the file held, under the run's folder
        std::string line;
    };
    const std::string stop = "; the run does not start\n";
    const Case cases[] = {
        {"a Dst file", "S.RSI", {.soundings = {"S.RSI"}, .geo = true}, "geo/2005-03/Dst2005-03.txt",
         "ZYR_NH: the run would write ZYR_NH_CFG.TXT, a link to the geospace data file geo/2005-03/Dst2005-03.txt" + stop},
        {"a later input of a list", "*", {.soundings = {"A.RSI", "B.RSI"}}, "B.RSI",
         "ZYR_NH: the input file B.RSI is also a file the run writes (ZYR_NH_CFG.TXT)" + stop},
        {"another input's .OUT, from an earlier run", "*", {.soundings = {"A.RSI", "B.RSI"}}, "B.RSI.OUT", "ZYR_NH: the run would write both ZYR_NH_CFG.TXT and B.RSI.OUT, which are one file" + stop},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string top = test::make_temp_dir("e2e_held_deep"), dir = top + "/run";
        fs::create_directory(dir);
        make_folder(dir, c.setup, true);
        if (!test::exists(dir + "/" + c.held)) test::write_file(dir + "/" + c.held, "the earlier file\n");
        const int held = test::hold_by_a_deep_name(dir + "/" + c.held, top);
        ASSERT_GE(held, 0);
        const std::string link = "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(held);
        ASSERT_EQ(::symlink(link.c_str(), (dir + "/ZYR_NH_CFG.TXT").c_str()), 0);
        const Tree before = tree_of(dir);
        auto args = example_args(c.input);
        if (c.setup.geo) args.back() = "geo";
        const auto r = test::run_program(dir, args);
        ::close(held);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.line);
        EXPECT_EQ(tree_of(dir), before);
    }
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
