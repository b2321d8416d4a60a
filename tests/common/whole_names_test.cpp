// Names as messages show them: a list line read whole, past the 256-character field, and
// control bytes escaped so that no message carries one.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/ftext.h"
#include "common/textfile.h"
#include "support/test_support.h"

namespace zyr {
namespace {

TEST(ShownNames, ControlBytesAreEscapedAndEveryOtherByteKept) {
    EXPECT_EQ(printable("S0001.RSI"), "S0001.RSI");
    EXPECT_EQ(printable(std::string("A.RSI\0junk", 10)), "A.RSI\\x00junk");
    EXPECT_EQ(printable("a\tb\nc\rd\x1b[0m\x7f"), "a\\x09b\\x0Ac\\x0Dd\\x1B[0m\\x7F");
    EXPECT_EQ(printable("caf\xc3\xa9 \\ 'x'"), "caf\xc3\xa9 \\ 'x'");  // UTF-8, backslash and quotes kept
}

TEST(ShownNames, AListLineIsReadWholeUpToAPathLength) {
    const std::string dir = test::make_temp_dir("textfile_whole");
    const std::string name = dir + "/list";
    const std::string longer(300, 'y'), longest(kPathLength + 50, 'z');
    test::write_file(name, "short\r\n" + longer + "\r\n" + longest + "\n" + std::string("nul\0byte\n", 9));
    TextFile f;
    ASSERT_TRUE(f.open(name, TextFile::Mode::MustExist));
    std::string line, whole;
    ASSERT_TRUE(f.read_line(line, nullptr, &whole));
    EXPECT_EQ(whole, "short");
    ASSERT_TRUE(f.read_line(line, nullptr, &whole));
    EXPECT_EQ(line, longer.substr(0, 256));
    EXPECT_EQ(whole, longer);
    ASSERT_TRUE(f.read_line(line, nullptr, &whole));
    EXPECT_EQ(whole, longest.substr(0, kPathLength + 1));  // longer than any name: one more byte says so
    ASSERT_TRUE(f.read_line(line, nullptr, &whole));
    EXPECT_EQ(whole, std::string("nul\0byte", 8));
    EXPECT_FALSE(f.read_line(line, nullptr, &whole));
    f.close();
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace zyr
