// What a user sees from the command line alone: the help texts, and the
// message and status of an option the program does not know. Both end the
// program before any screen is drawn and leave the configuration file alone.

#include "screen/pty_screen.h"
#include "screen/screen_checks.h"

#include <gtest/gtest.h>

namespace {

class ScreenCommandLine : public ::testing::Test {
protected:
    PtyScreen screen{80, 24};
    const ProgramDir& dir = screen.program_dir();

    void expect_exit_status(int expected)
    {
        EXPECT_TRUE(exits_cleanly(screen, expected));
        EXPECT_FALSE(dir.config_lines().has_value()) << "no configuration file is written";
    }
};

}  // namespace

TEST_F(ScreenCommandLine, HelpPrintsTheOptionsAndEndsWithStatusZero)
{
    ASSERT_TRUE(dir.ready());
    ASSERT_TRUE(screen.start({"-help"}));
    expect_exit_status(0);
    EXPECT_EQ(screen.row_text(0), "blokfall 0.55 (20081024)  MSDOS") << screen.dump();
    EXPECT_EQ(screen.row_text(2), "  -nomenu         Skip menus.") << screen.dump();
    EXPECT_EQ(screen.row_text(8), "  -help keys      List keys in effect and exit.") << screen.dump();
    EXPECT_EQ(screen.row_text(9), "  -?, -h [ARG]    Same as -help ARG (if ARG isn't a number).")
        << screen.dump();
    EXPECT_EQ(screen.row_text(13), "Highscores are saved in " + dir.config_file() + ".") << screen.dump();
}

TEST_F(ScreenCommandLine, KeyHelpShowsTheFilesBindingsOnOneScreen)
{
    ASSERT_TRUE(dir.ready());
    const std::string file = "[stdin]\np2left=j\np2up=i\nhdrop=0\n";
    dir.write_config(file);
    ASSERT_TRUE(screen.start({"help", "keys"}));
    EXPECT_TRUE(exits_cleanly(screen, 0));
    // Nothing scrolled away: the heading is still on the first row.
    EXPECT_EQ(screen.row_text(0).substr(0, 15), "Keys in effect ") << screen.dump();
    EXPECT_EQ(screen.row_text(2).substr(0, 29), "  left    LFT      LFT      j") << screen.dump();
    EXPECT_EQ(screen.row_text(4).substr(0, 29), "  up      UP       UP       i") << screen.dump();
    EXPECT_EQ(screen.row_text(11).substr(0, 29), "  hdrop   0        SPACE    -") << screen.dump();
    EXPECT_EQ(screen.row_text(18), "  Ctrl+L               redraw the screen") << screen.dump();
    EXPECT_EQ(screen.row_text(21), "section of " + dir.config_file() + ".") << screen.dump();
    std::optional<std::vector<std::string>> lines = dir.config_lines();
    ASSERT_TRUE(lines.has_value());
    EXPECT_EQ(lines->size(), 4u) << "the file is only read";
}

TEST_F(ScreenCommandLine, TerminalHelpSpeaksAmericanUnderEnUs)
{
    ASSERT_TRUE(screen.start({"-h", "term"}, {{"LANG", "en_US.UTF-8"}}));
    expect_exit_status(0);
    EXPECT_EQ(screen.row_text(0), "Terminal options:") << screen.dump();
    EXPECT_EQ(screen.row_text(5), "  -color      Use colors.") << screen.dump();
    EXPECT_EQ(screen.row_text(8), "  -vt100      Use alternate character set for line drawing.")
        << screen.dump();
}

TEST_F(ScreenCommandLine, UnknownOptionEndsWithStatusOne)
{
    ASSERT_TRUE(screen.start({"-level", "3", "-xyz"}));
    expect_exit_status(1);
    EXPECT_EQ(screen.row_text(0), "Unrecognized option \"xyz\".  Try -help for more information.")
        << screen.dump();
    EXPECT_EQ(screen.row_text(1), "") << screen.dump();
}
