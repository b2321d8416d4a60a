/*
 * Checks how DATA_SPECIFY fills the run-control, run-files and start-frequency blocks from the
 * command line. Each test goes through specify, which clears those blocks, installs an argument
 * vector with a program name first, and runs the routine. Arguments are positional: input file,
 * field model, process mode, duct mode, FH_SAT, FX_SAT, NCOEF_MAX, data folder.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/blocks_run.h"
#include "platform/platform.h"
#include "run/command_line.h"

namespace zyr {
namespace {

// Runs DATA_SPECIFY on a fresh process state with the given arguments.
void specify(const std::vector<std::string>& args) {
    RUN_CONTROL_BLOCK = RunControlBlock{};
    RUN_FILES_BLOCK = RunFilesBlock{};
    START_FREQ_BLOCK = StartFreqBlock{};
    // The strings and pointer array are static, so the pointers given to set_arguments outlive
    // this call. argv is rebuilt only after keep holds the new strings, since data() points into
    // them.
    static std::vector<std::string> keep;
    static std::vector<char*> argv;
    keep = args;
    keep.insert(keep.begin(), "ZYR_NH");
    argv.clear();
    for (auto& a : keep) argv.push_back(a.data());
    set_arguments(int(argv.size()), argv.data());
    int32_t status = 7;
    DATA_SPECIFY(status);
    // In these cases DATA_SPECIFY leaves the status argument as it was passed.
    EXPECT_EQ(status, 7);
}

TEST(CommandLine, NoArgumentsGiveTheDefaults) {
    specify({});
    const auto& rc = RUN_CONTROL_BLOCK;
    const auto& rf = RUN_FILES_BLOCK;
    EXPECT_EQ(rc.INPUT_FILE.trimmed(), "INPUT.RSI");
    EXPECT_EQ(rf.FIELD_MODEL.view(), "T96 ");
    EXPECT_EQ(rc.KP_INDEX, 0.3f);
    EXPECT_EQ(rc.PROCESS_MODE, 5);
    EXPECT_EQ(rc.DUCT_MODE, 1);
    EXPECT_EQ(rc.FH_SAT, -9999.0f);
    EXPECT_EQ(START_FREQ_BLOCK.FX_SAT, -9999.0f);
    EXPECT_EQ(rc.NCOEF_MAX, 10);
    // The default data folder is a NUL followed by blanks.
    EXPECT_EQ(rf.GEOSPACE_DIR.view(), std::string(1, '\0') + std::string(PathText::size() - 1, ' '));
    EXPECT_TRUE(rf.BATCH_MODE);
    EXPECT_EQ(rf.PLOT_OPTION.view(), "None  ");
}

TEST(CommandLine, MissingPositionsKeepTheirZeroValues) {
    // With one argument the other positions get no defaults. They keep the zero values of the
    // cleared blocks.
    specify({"a.rsi"});
    const auto& rc = RUN_CONTROL_BLOCK;
    const auto& rf = RUN_FILES_BLOCK;
    EXPECT_EQ(rc.INPUT_FILE.trimmed(), "a.rsi");
    EXPECT_EQ(rf.FIELD_MODEL.view(), std::string(4, '\0'));
    EXPECT_EQ(rc.KP_INDEX, 0.0f);
    EXPECT_EQ(rc.FH_SAT, 0.0f);
    EXPECT_EQ(rf.GEOSPACE_DIR.view(), std::string(PathText::size(), '\0'));
    EXPECT_EQ(rc.NCOEF_MAX, 0);
    EXPECT_TRUE(rf.BATCH_MODE);
}

TEST(CommandLine, PositionalSettingsAndIgnoredExtras) {
    // Arguments past the eighth are ignored.
    specify({"dir/x.rsi", "T96_01", "4", "2", "123.5", "456.25", "7", "/data/geo", "extra", "more"});
    const auto& rc = RUN_CONTROL_BLOCK;
    const auto& rf = RUN_FILES_BLOCK;
    EXPECT_EQ(rc.INPUT_FILE.trimmed(), "dir/x.rsi");
    EXPECT_EQ(rf.FIELD_MODEL.view(), "T96_");  // cut to four characters: matches no model
    EXPECT_EQ(rc.PROCESS_MODE, 4);
    EXPECT_EQ(rc.DUCT_MODE, 2);
    EXPECT_EQ(rc.FH_SAT, 123.5f);
    EXPECT_EQ(START_FREQ_BLOCK.FX_SAT, 456.25f);
    EXPECT_EQ(rc.NCOEF_MAX, 7);
    EXPECT_EQ(rf.GEOSPACE_DIR.trimmed(), "/data/geo");
}

TEST(CommandLine, DataFolderIsKeptWhole) {
    // Unlike the other texts, which keep 256 characters.
    const std::string deep = "/data" + std::string(1500, 'g');
    specify({deep, "T96", "5", "1", "0", "0", "10", deep});
    // The input file is cut to 256 characters, while the data folder keeps all 1505.
    EXPECT_EQ(RUN_CONTROL_BLOCK.INPUT_FILE.trimmed(), deep.substr(0, 256));
    EXPECT_EQ(RUN_FILES_BLOCK.GEOSPACE_DIR.trimmed(), deep);
}

TEST(CommandLine, ShortKeywordIsBlankFilledAndBadNumbersAreIgnored) {
    // "abc" does not read as a number, so PROCESS_MODE keeps the 0 of the cleared block. "T01" is
    // padded with a blank to four characters.
    specify({"x", "T01", "abc"});
    EXPECT_EQ(RUN_FILES_BLOCK.FIELD_MODEL.view(), "T01 ");
    EXPECT_EQ(RUN_CONTROL_BLOCK.PROCESS_MODE, 0);
}

}  // namespace
}  // namespace zyr
