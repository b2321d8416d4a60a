#include <gtest/gtest.h>

#include <string>

#include "common/ftext.h"
#include "platform/platform.h"

namespace zyr {
namespace {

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
        FText<10> ext;
        split_path(c.path, drive, dir, name, ext);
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
    EXPECT_TRUE(wildcard_match("ac_h0_mfi_20050315_v*.cdf", "ac_h0_mfi_20050315_v04.cdf"));
    EXPECT_FALSE(wildcard_match("ac_h0_mfi_20050315_v*.cdf", "ac_h0_mfi_20050316_v04.cdf"));
    EXPECT_TRUE(wildcard_match("a?c", "abc"));
    EXPECT_FALSE(wildcard_match("a?c", "ac"));
}

TEST(Platform, CurrentFolderFitsOrIsZero) {
    FText<100> dir;
    int n = current_folder(dir);
    EXPECT_EQ(n, dir.len_trim());
}

}  // namespace
}  // namespace zyr
