// The text-file layer: only regular files are read, the protected input, the caller's files and
// other users' files in shared folders are never opened for writing, failed writes are
// recorded, and a line cut at 256 characters says so.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "common/textfile.h"
#include "platform/platform.h"
#include "support/test_support.h"

namespace zyr {
namespace {

TEST(TextFileLayer, AWriteThatFailsIsRecordedOnce) {
    // /dev/full fails every write as a full disk does; the failure shows at the latest when
    // the buffered records are written out.
    testing::internal::CaptureStderr();
    TextFile f;
    ASSERT_TRUE(f.open("/dev/full", TextFile::Mode::Replace));
    for (int i = 0; i < 3; ++i) f.write("a record");
    f.close();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ZYR_NH: cannot write /dev/full: No space left on device\n");
    EXPECT_TRUE(file_failure_recorded());
}

TEST(TextFileLayer, OnlyRegularFilesAreReadAndTheInputIsNeverReplaced) {
    const std::string dir = test::make_temp_dir("textfile");
    const std::string fifo = dir + "/fifo", input = dir + "/in.rsi", link = dir + "/in.rsi.OUT";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    TextFile f;
    EXPECT_FALSE(f.open(fifo, TextFile::Mode::MustExist));      // would block without a writer
    EXPECT_FALSE(f.open(fifo, TextFile::Mode::CreateOrOpen));   // neither read nor replaced
    EXPECT_FALSE(f.open(fifo, TextFile::Mode::Replace));        // no reader: refused, not waited for
    EXPECT_FALSE(f.open(dir, TextFile::Mode::MustExist));
    EXPECT_FALSE(f.open("/dev/zero", TextFile::Mode::MustExist));

    test::write_file(input, "session\n");
    ASSERT_EQ(::symlink("in.rsi", link.c_str()), 0);
    TextFile in;
    ASSERT_TRUE(in.open(input, TextFile::Mode::MustExist));
    protect_input(in.stream(), "in.rsi");
    EXPECT_FALSE(f.open(link, TextFile::Mode::Replace));
    EXPECT_EQ(test::read_file(input), "session\n");
    forget_protected_input();
    EXPECT_TRUE(f.open(link, TextFile::Mode::Replace));  // no longer guarded
    f.close();
    std::filesystem::remove_all(dir);
}

// Makes a folder such as /tmp, sticky and writable by all; returns its real path.
std::string make_shared_folder(const std::string& path) {
    EXPECT_EQ(::mkdir(path.c_str(), 0755), 0);
    EXPECT_EQ(::chmod(path.c_str(), 01777), 0);
    return std::filesystem::canonical(path).string();
}

TEST(TextFileLayer, ALinkIsFollowedOnlyAsTheSystemsRuleForSharedFoldersAllows) {
    // Whatever the system's own setting, a link in a sticky folder writable by all is
    // followed only when it is the user's or the folder owner's, at every link of a chain; a
    // file made new follows no link at all. The links are checked as the file is opened, so
    // a link put there after any earlier look is caught too.
    const std::string dir = test::make_temp_dir("textfile_links");
    const std::string shared = dir + "/shared", target = dir + "/target";
    const std::string real = make_shared_folder(shared);
    test::write_file(target, "kept\n");
    ASSERT_EQ(::symlink(target.c_str(), (shared + "/link").c_str()), 0);
    ASSERT_EQ(::symlink("shared/link", (dir + "/chain").c_str()), 0);
    TextFile f;
    EXPECT_FALSE(f.open(shared + "/link", TextFile::Mode::New));
    EXPECT_EQ(f.open_failure(), "File exists");
    if (::geteuid() == 0) {  // only root makes a link another user's
        ASSERT_EQ(::lchown((shared + "/link").c_str(), 65534, 65534), 0);
        EXPECT_FALSE(f.open(shared + "/link", TextFile::Mode::Replace));
        EXPECT_EQ(f.open_failure(), "it is a link that another user left in the shared folder " + real);
        EXPECT_FALSE(f.open(dir + "/chain", TextFile::Mode::Replace));
        EXPECT_EQ(f.open_failure(), "it leads through " + dir + "/shared/link, a link that another user left in "
                                    "the shared folder " + real);
        EXPECT_EQ(test::read_file(target), "kept\n");
        ASSERT_EQ(::lchown((shared + "/link").c_str(), 0, 0), 0);
    }
    EXPECT_TRUE(f.open(dir + "/chain", TextFile::Mode::Replace)) << f.open_failure();
    f.close();
    EXPECT_EQ(test::read_file(target), "");
    std::filesystem::remove_all(dir);
}

TEST(TextFileLayer, TheCallersFilesAndOtherUsersFilesInSharedFoldersAreNotWritten) {
    // Checked as each file is opened, whatever was looked at before: a file open when the run
    // started is closed untouched, and so is another user's FIFO or file in a sticky folder
    // writable by all (the FIFO held open by a reader that never reads: not waited on).
    const std::string dir = test::make_temp_dir("textfile_theirs");
    const std::string kept = dir + "/kept.txt";
    test::write_file(kept, "kept\n");
    const int fd = ::open(kept.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    record_starting_files();
    ASSERT_EQ(::symlink(kept.c_str(), (dir + "/to_kept").c_str()), 0);
    TextFile f;
    EXPECT_FALSE(f.open(dir + "/to_kept", TextFile::Mode::Replace));
    EXPECT_EQ(f.open_failure(), "it is also the file open on descriptor " + std::to_string(fd) + " when the run started");
    EXPECT_EQ(test::read_file(kept), "kept\n");
    ::close(fd);
    record_starting_files();
    if (::geteuid() == 0) {  // only root makes a file another user's
        const std::string shared = dir + "/shared", theirs = shared + "/theirs", fifo = shared + "/fifo";
        const std::string real = make_shared_folder(shared);
        test::write_file(theirs, "theirs\n");
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
        for (const std::string& file : {theirs, fifo}) {
            ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
            ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
        }
        ASSERT_EQ(::symlink(theirs.c_str(), (dir + "/chain").c_str()), 0);
        const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader, 0);
        EXPECT_FALSE(f.open(fifo, TextFile::Mode::Replace));
        EXPECT_EQ(f.open_failure(), "it is a FIFO that another user left in the shared folder " + real);
        char byte;
        EXPECT_LE(::read(reader, &byte, 1), 0);
        ::close(reader);
        EXPECT_FALSE(f.open(theirs, TextFile::Mode::Replace));
        EXPECT_EQ(f.open_failure(), "it is a file that another user left in the shared folder " + real);
        EXPECT_FALSE(f.open(dir + "/chain", TextFile::Mode::Replace));
        EXPECT_EQ(f.open_failure(), "it leads to " + theirs + ", a file that another user left in the shared folder " + real);
        EXPECT_EQ(test::read_file(theirs), "theirs\n");
        ASSERT_EQ(::chown(theirs.c_str(), 0, 0), 0);  // the user's own
        EXPECT_TRUE(f.open(dir + "/chain", TextFile::Mode::Replace)) << f.open_failure();
        f.close();
        EXPECT_EQ(test::read_file(theirs), "");
    }
    std::filesystem::remove_all(dir);
}

TEST(TextFileLayer, ALineCutAtTheFieldLengthSaysSo) {
    const std::string dir = test::make_temp_dir("textfile_cut");
    const std::string name = dir + "/list";
    const std::string full(256, 'x');
    struct Case { std::string line; bool cut; };
    const Case cases[] = {{full, false}, {full + "   ", false}, {full + "\r", false}, {full + "y", true},
                          {full + "  y", true}, {full + "\r\r", true}};
    std::string text;
    for (const auto& c : cases) text += c.line + "\n";
    test::write_file(name, text);
    TextFile f;
    ASSERT_TRUE(f.open(name, TextFile::Mode::MustExist));
    for (const auto& c : cases) {
        std::string line;
        bool cut = !c.cut;
        ASSERT_TRUE(f.read_line(line, &cut));
        EXPECT_EQ(line, full);
        EXPECT_EQ(cut, c.cut) << c.line.size();
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace zyr
