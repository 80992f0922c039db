// What a user sees from the command line alone: the help texts, the version
// and the message and status of an option the program does not know. All end the
// program before any screen is drawn and leave the configuration file alone.

#include "screen/pty_screen.h"
#include "screen/screen_checks.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Each test gets one 80x24 pseudo-terminal. dir refers into screen, so screen must be declared
// first (members are built in declaration order), and dir is valid only as long as screen.
class ScreenCommandLine : public ::testing::Test {
protected:
    PtyScreen screen{80, 24};
    const ProgramDir& dir = screen.program_dir();

    // Checks the exit status and also that no configuration file exists afterwards. A test that
    // writes a file itself, as the key help test does, must call exits_cleanly directly instead.
    void expect_exit_status(int expected)
    {
        EXPECT_TRUE(exits_cleanly(screen, expected));
        EXPECT_FALSE(dir.config_lines().has_value()) << "no configuration file is written";
    }
};

// Numbers joined by dots, as the package's name needs it: "0.56", "1.2.3".
bool is_dotted_version(std::string_view version)
{
    bool after_digit = false;
    int dots = 0;
    for (char c : version) {
        // A dot is accepted only right after a digit, so a leading dot or two dots in a row fail
        // at once: "1..2" is rejected at its second dot.
        if (c == '.' && !after_digit)
            return false;
        if (c != '.' && (c < '0' || c > '9'))
            return false;
        dots += c == '.';
        after_digit = c != '.';
    }
    // The last character must be a digit and at least one dot must have been seen: "1.2.3" passes,
    // while "1." and "12" fail. An empty string fails because after_digit starts false.
    return after_digit && dots > 0;
}

}  // namespace

TEST_F(ScreenCommandLine, HelpPrintsTheOptionsAndEndsWithStatusZero)
{
    ASSERT_TRUE(dir.ready());
    ASSERT_TRUE(screen.start({"-help"}));
    expect_exit_status(0);
    EXPECT_EQ(screen.row_text(0), "blokfall " BLOKFALL_VERSION "  Linux") << screen.dump();
    EXPECT_EQ(screen.row_text(2), "  -nomenu         Skip menus.") << screen.dump();
    EXPECT_EQ(screen.row_text(3), "  -norecord       Keep no replays of the games.") << screen.dump();
    EXPECT_EQ(screen.row_text(5), "  -verify FILES   Check replays and exit.") << screen.dump();
    EXPECT_EQ(screen.row_text(11), "  -help keys      List keys in effect and exit.") << screen.dump();
    EXPECT_EQ(screen.row_text(12), "  -?, -h [ARG]    Same as -help ARG (if ARG isn't a number).")
        << screen.dump();
    EXPECT_EQ(screen.row_text(13), "  -version        Print the version and exit.") << screen.dump();
    // The printed path must match the fixture's own program folder, so the help reports the file
    // actually in use.
    EXPECT_EQ(screen.row_text(17), "Highscores are saved in " + dir.config_file() + ".") << screen.dump();
}

TEST_F(ScreenCommandLine, VersionIsOneLineWithStatusZero)
{
    ASSERT_TRUE(dir.ready());
    // The double-dash spelling is given although the help lists -version.
    ASSERT_TRUE(screen.start({"--version"}));
    expect_exit_status(0);
    // The whole output is compared, so the program may write nothing but this one line before it
    // exits.
    EXPECT_EQ(screen.written(), "blokfall " BLOKFALL_VERSION "\r\n") << screen.dump();
    // The build's version macro is itself checked, so a malformed value fails here instead of only
    // changing the expected text above.
    EXPECT_TRUE(is_dotted_version(BLOKFALL_VERSION)) << "the version from the build: \"" << BLOKFALL_VERSION << '"';
}

TEST_F(ScreenCommandLine, DoubleDashHelpIsTheHelp)
{
    ASSERT_TRUE(screen.start({"--help", "game"}));
    expect_exit_status(0);
    EXPECT_EQ(screen.row_text(0), "Game options:") << screen.dump();
}

TEST_F(ScreenCommandLine, KeyHelpShowsTheFilesBindingsOnOneScreen)
{
    ASSERT_TRUE(dir.ready());
    const std::string file = "[stdin]\np2left=j\np2up=i\nhdrop=0\n";
    dir.write_config(file);
    // The word "help" without a dash, followed by its argument, is accepted like the option.
    ASSERT_TRUE(screen.start({"help", "keys"}));
    EXPECT_TRUE(exits_cleanly(screen, 0));
    // Nothing scrolled away: the heading is still on the first row.
    EXPECT_EQ(screen.row_text(0).substr(0, 15), "Keys in effect ") << screen.dump();
    // Bindings from the file appear in their rows (j, i and 0), while keys it does not set keep
    // their default names such as LFT, UP and SPACE.
    EXPECT_EQ(screen.row_text(2).substr(0, 29), "  left    LFT      LFT      j") << screen.dump();
    EXPECT_EQ(screen.row_text(4).substr(0, 29), "  up      UP       UP       i") << screen.dump();
    EXPECT_EQ(screen.row_text(11).substr(0, 29), "  hdrop   0        SPACE    -") << screen.dump();
    EXPECT_EQ(screen.row_text(18), "  Ctrl+L               redraw the screen") << screen.dump();
    EXPECT_EQ(screen.row_text(21), "section of " + dir.config_file() + ".") << screen.dump();
    std::optional<std::vector<std::string>> lines = dir.config_lines();
    ASSERT_TRUE(lines.has_value());
    // The file was written with four lines; the same four lines afterwards show the program
    // neither rewrote nor extended it.
    EXPECT_EQ(lines->size(), 4u) << "the file is only read";
}

TEST_F(ScreenCommandLine, TerminalHelpSpeaksAmericanUnderEnUs)
{
    // LANG is set for this run only, so the language choice comes from the environment given here.
    ASSERT_TRUE(screen.start({"-h", "term"}, {{"LANG", "en_US.UTF-8"}}));
    expect_exit_status(0);
    EXPECT_EQ(screen.row_text(0), "Terminal options:") << screen.dump();
    EXPECT_EQ(screen.row_text(5), "  -color      Use colors.") << screen.dump();
    EXPECT_EQ(screen.row_text(6), "  -mono       Don't use colors.") << screen.dump();
}

TEST_F(ScreenCommandLine, UnknownOptionEndsWithStatusOne)
{
    // "-level 3" is consumed as an option with its argument, so only the last option is reported,
    // and its name appears without the dash.
    ASSERT_TRUE(screen.start({"-level", "3", "-xyz"}));
    expect_exit_status(1);
    EXPECT_EQ(screen.row_text(0), "Unrecognized option \"xyz\".  Try -help for more information.")
        << screen.dump();
    // An empty second row shows the message is a single line.
    EXPECT_EQ(screen.row_text(1), "") << screen.dump();
}

// A device that never ends and a FIFO that nothing writes to are not
// opened: one line, status 1.
TEST_F(ScreenCommandLine, HighscoreFileThatIsNotARegularFileEndsWithStatusOne)
{
    ASSERT_TRUE(dir.ready());
    const std::string fifo = dir.directory() + "/scores";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // A fresh PtyScreen per file gives each run its own terminal, output and exit status.
    // SCOPED_TRACE names the file in any failure.
    for (const std::string& file : {std::string("/dev/zero"), fifo}) {
        SCOPED_TRACE(file);
        PtyScreen run(80, 24);
        ASSERT_TRUE(run.start({"-hiscores", file, "hiscores"}));
        EXPECT_TRUE(exits_cleanly(run, 1));
        EXPECT_EQ(run.row_text(0), "blokfall: " + file + " is not a regular file") << run.dump();
        EXPECT_EQ(run.row_text(1), "") << run.dump();
    }
}

TEST_F(ScreenCommandLine, HighscoreFileLargerThanTheLimitIsCutWithAMessage)
{
    ASSERT_TRUE(dir.ready());
    const std::string big = dir.directory() + "/scores";
    // The file is 1 MiB plus 10 bytes of 'x', just over the 1024 KB in the message. The program
    // reports the size, still shows an empty score list and ends with status 0.
    std::ofstream(big) << std::string((1 << 20) + 10, 'x');
    ASSERT_TRUE(screen.start({"-hiscores", big, "hiscores"}));
    EXPECT_TRUE(screen.wait_for_text("is larger than 1024 KB")) << screen.dump();
    EXPECT_TRUE(screen.wait_for_text("No saved scores")) << screen.dump();
    expect_exit_status(0);
}

TEST_F(ScreenCommandLine, HighscoresPrintValidUtf8UnderAUtf8Locale)
{
    ASSERT_TRUE(dir.ready());
    // An entry for "ÅSA" with 20000 points, as a save writes it.
    dir.write_config("[hiscore]\n\xed\x55\xc4\x2e\x2a\x0f\x01\x28\x2d\x5a\n");
    ASSERT_TRUE(screen.start({"hiscores"}, {{"LANG", "C.UTF-8"}}));
    EXPECT_TRUE(exits_cleanly(screen, 0));
    const std::string& bytes = screen.written();
    // The name is expected with a plain A in first place.
    EXPECT_NE(bytes.find(" 1. ASA"), std::string::npos) << screen.dump();
    // Every byte of the output is checked, so each 0xC5 found is reported as its own failure.
    for (char c : bytes)
        EXPECT_NE(static_cast<uint8_t>(c), 0xC5) << "a stray Latin-1 byte";
}
