/*
 * Checks the platform layer's path splitting, wildcard matching, directory search, current-folder
 * query and folder lock. Fixed-width FText fields are compared after trimming. The directory
 * search runs on a temporary folder holding one entry of each non-regular kind. The lock test
 * changes into a temporary folder, forks a child to try the same lock, and then returns to the old
 * folder.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/ftext.h"
#include "platform/platform.h"
#include "support/test_support.h"

namespace zyr {
namespace {

// One row of the split table: the expected folder, name and extension after trimming, and whether
// the driver treats the path as a wildcard.
struct SplitCase {
    const char* path;
    const char* dir;
    const char* name;
    const char* ext;
    bool wildcard;
};

TEST(Platform, SplitPathAndWildcardDetection) {
    const SplitCase cases[] = {
        {"INPUT.RSI", "", "INPUT", ".RSI", false},
        {"/data/run/x.rsi", "/data/run/", "x", ".rsi", false},
        {"rel/dir/*", "rel/dir/", "*", "", true},
        {"rel/dir/*.RSI", "rel/dir/", "*", ".RSI", true},
        {"/a/b/list.*", "/a/b/", "list", ".*", true},
        {"/a.b/noext", "/a.b/", "noext", "", false},
        {"*.*", "", "*", ".*", true},
    };
    for (const auto& c : cases) {
        FText<2> drive;
        FText<256> dir, name;
        // The extension field is 10 characters wide, so ".*" is stored padded with eight blanks,
        // which the wildcard check below compares against.
        FText<10> ext;
        split_path(c.path, drive, dir, name, ext);
        // Drive is compared untrimmed: a POSIX path has no drive, so its 2-character field holds
        // two blanks.
        EXPECT_EQ(drive.view(), "  ") << c.path;
        EXPECT_EQ(dir.trimmed(), c.dir) << c.path;
        EXPECT_EQ(name.trimmed(), c.name) << c.path;
        EXPECT_EQ(ext.trimmed(), c.ext) << c.path;
        // The driver's rule: the name is "*" or the extension is exactly ".*".
        const bool wild = name == "*" || ext.view() == std::string_view(".*        ");
        EXPECT_EQ(wild, c.wildcard) << c.path;
    }
}

TEST(Platform, WildcardMatch) {
    // The star spans "04", but the text around it must still match, so the 0316 date fails.
    EXPECT_TRUE(wildcard_match("ac_h0_mfi_20050315_v*.cdf", "ac_h0_mfi_20050315_v04.cdf"));
    EXPECT_FALSE(wildcard_match("ac_h0_mfi_20050315_v*.cdf", "ac_h0_mfi_20050316_v04.cdf"));
    EXPECT_TRUE(wildcard_match("a?c", "abc"));
    // A question mark stands for exactly one character, so "ac", with none there, does not match.
    EXPECT_FALSE(wildcard_match("a?c", "ac"));
}

TEST(Platform, DirSearchFindsOnlyRegularFiles) {
    // Entries that are no regular file after following links would block, spin or fail to read.
    const std::string dir = test::make_temp_dir("dirsearch");
    test::write_file(dir + "/a_v01.cdf", "x");
    test::write_file(dir + "/target", "x");
    // Every entry below matches a_v*.cdf; only a_v01, a regular file, and a_v02, a link to one,
    // may be returned.
    ASSERT_EQ(::symlink((dir + "/target").c_str(), (dir + "/a_v02.cdf").c_str()), 0);
    ASSERT_EQ(::mkfifo((dir + "/a_v03.cdf").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir((dir + "/a_v04.cdf").c_str(), 0700), 0);
    ASSERT_EQ(::symlink("/dev/zero", (dir + "/a_v05.cdf").c_str()), 0);
    ASSERT_EQ(::symlink((dir + "/none").c_str(), (dir + "/a_v06.cdf").c_str()), 0);
    // Making the socket may fail; the result is only printed with a failure, not asserted.
    const bool socket = test::make_socket_file(dir + "/a_v07.cdf");
    ASSERT_EQ(::symlink((dir + "/a_v04.cdf").c_str(), (dir + "/a_v08.cdf").c_str()), 0);

    DirSearch search;
    std::string name;
    std::vector<std::string> found;
    // first() starts the search and next() continues it, each giving the bare file name; the loop
    // stops at any result other than Found.
    for (auto r = search.first(dir + "/a_v*.cdf", name); r == DirSearch::Found; r = search.next(name))
        found.push_back(name);
    EXPECT_EQ(found, (std::vector<std::string>{"a_v01.cdf", "a_v02.cdf"})) << "socket made: " << socket;
}

TEST(Platform, CurrentFolderFitsOrIsZero) {
    FText<100> dir;
    int n = current_folder(dir);
    // Whether the folder fits or 0 comes back, the count must equal the trimmed length of dir.
    EXPECT_EQ(n, dir.len_trim());
}

TEST(Platform, AFolderLockIsKeptByItsProcessAndRefusedToAnother) {
    // A process running again in its folder (a benchmark's loop) keeps the lock; another
    // process, even a forked child, is refused.
    const std::string dir = test::make_temp_dir("folder_lock");
    char old[4096];
    ASSERT_NE(::getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(::chdir(dir.c_str()), 0);
    std::string folder, why;
    EXPECT_EQ(lock_current_folder(folder, why), FolderLock::Taken);
    // A second call from the same process must report Taken again, not HeldElsewhere.
    EXPECT_EQ(lock_current_folder(folder, why), FolderLock::Taken);
    // The child inherits the working folder and reports through its exit status: 0 only when it is
    // refused with HeldElsewhere.
    const pid_t child = ::fork();
    if (child == 0) {
        std::string f, w;
        ::_exit(lock_current_folder(f, w) == FolderLock::HeldElsewhere ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(::chdir(old), 0);
}

}  // namespace
}  // namespace zyr
