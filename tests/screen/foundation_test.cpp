// The first screen as a player sees it, and a clean terminal however the
// program ends.

#include "screen/pty_screen.h"
#include "screen/screen_checks.h"

#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>

namespace {

constexpr int COLUMNS = 80;
constexpr int FIELD_ROWS = 20;
// The single-player screen is 44 columns wide, centred; its playfield
// cells start 11 columns in, with a border column on each side.
constexpr int MARGIN = (COLUMNS - 44) / 2;
constexpr int LEFT_BORDER = MARGIN + 11 - 1;
constexpr int RIGHT_BORDER = MARGIN + 11 + 20;
constexpr int BLUE = 4;

// Without LANG the frames keep their ASCII default (a UTF-8 locale would
// choose line drawing), which these checks read.
const EnvVars GAME_ENV = {{"BLOKFALL_SEED", "1"}};

// The playfield's bottom row has been drawn and the output has settled.
bool wait_for_playfield(PtyScreen& screen, int top_row)
{
    int bottom = top_row + FIELD_ROWS - 1;
    return screen.wait_until([&] { return screen.text_at(bottom, RIGHT_BORDER, 1) == "|"; }) &&
           screen.wait_for_quiet(100);
}

// The program has switched the terminal to its own settings and has
// finished drawing its first screen.
bool wait_until_running(PtyScreen& screen, const termios& before)
{
    return screen.wait_until(
               [&] { return !same_terminal_settings(screen.terminal_settings(), before); }) &&
           screen.wait_for_quiet(100);
}

void expect_playfield_at(const PtyScreen& screen, int top_row)
{
    for (int row = top_row; row < top_row + FIELD_ROWS; ++row) {
        ScreenCell left = screen.cell(row, LEFT_BORDER);
        ScreenCell right = screen.cell(row, RIGHT_BORDER);
        EXPECT_EQ(left.text, "|") << "row " << row;
        EXPECT_EQ(right.text, "|") << "row " << row;
        EXPECT_EQ(left.fg, BLUE) << "row " << row;
        EXPECT_EQ(right.fg, BLUE) << "row " << row;
    }
    // An empty row; the default left-handed rotation puts a dot in the left
    // half of every odd cell.
    int bottom = top_row + FIELD_ROWS - 1;
    EXPECT_EQ(screen.text_at(bottom, LEFT_BORDER, 22), "|  .   .   .   .   . |");
}

}  // namespace

TEST(ScreenFoundation, FrameOn80x24)
{
    PtyScreen screen(COLUMNS, 24);
    ASSERT_TRUE(screen.start({"nomenu"}, GAME_ENV));
    ASSERT_TRUE(wait_for_playfield(screen, 4)) << screen.dump();
    expect_playfield_at(screen, 4);
    // The preview box above the field closes it with a line of underscores.
    EXPECT_EQ(screen.text_at(0, MARGIN + 16, 10), "+--------+");
    EXPECT_EQ(screen.text_at(3, MARGIN + 11, 20), "_____|________|_____");
    // The cursor stays hidden while the game runs, wherever the drawing left it.
    EXPECT_FALSE(screen.cursor_visible());
}

TEST(ScreenFoundation, FrameOn80x20)
{
    PtyScreen screen(COLUMNS, 20);
    ASSERT_TRUE(screen.start({"nomenu"}, GAME_ENV));
    ASSERT_TRUE(wait_for_playfield(screen, 0)) << screen.dump();
    expect_playfield_at(screen, 0);
    EXPECT_FALSE(screen.cursor_visible());
}

TEST(ScreenFoundation, QuitKeyEndsWithStatusZeroAndRestoresTheTerminal)
{
    PtyScreen screen(COLUMNS, 24);
    termios before = screen.terminal_settings();
    ASSERT_TRUE(screen.start({"nomenu"}, GAME_ENV));
    ASSERT_TRUE(wait_until_running(screen, before));
    screen.send("q");
    EXPECT_TRUE(exits_cleanly(screen));
}

void expect_signal_kills_and_restores(int signal_number)
{
    PtyScreen screen(COLUMNS, 24);
    termios before = screen.terminal_settings();
    ASSERT_TRUE(screen.start({"nomenu"}, GAME_ENV));
    // The game runs with settings of its own, so the last check can fail.
    ASSERT_TRUE(wait_until_running(screen, before));
    screen.send_signal(signal_number);
    std::optional<int> status = screen.wait_exit();
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFSIGNALED(*status));
    EXPECT_EQ(WTERMSIG(*status), signal_number);
    EXPECT_TRUE(same_terminal_settings(screen.terminal_settings(), before));
}

TEST(ScreenFoundation, SigtermKillsAndRestoresTheTerminal)
{
    expect_signal_kills_and_restores(SIGTERM);
}

TEST(ScreenFoundation, SigintKillsAndRestoresTheTerminal)
{
    expect_signal_kills_and_restores(SIGINT);
}

TEST(ScreenFoundation, CtrlZRestoresTheTerminalUntilTheGameContinues)
{
    PtyScreen screen(COLUMNS, 24);
    screen.set_child_setup(under_job_control);   // so the stop really stops it
    termios before = screen.terminal_settings();
    ASSERT_TRUE(screen.start({"nomenu"}, GAME_ENV));
    ASSERT_TRUE(wait_until_running(screen, before));
    screen.send_signal(SIGTSTP);
    EXPECT_TRUE(screen.wait_until([&] { return same_terminal_settings(screen.terminal_settings(), before); }));
    EXPECT_TRUE(screen.wait_until([&] { return screen.is_stopped(); }));
    screen.send_signal(SIGCONT);
    EXPECT_TRUE(screen.wait_until([&] { return !same_terminal_settings(screen.terminal_settings(), before); }));
    screen.send("q");
    EXPECT_TRUE(exits_cleanly(screen));
}

// A UTF-8 locale draws the frames with line-drawing glyphs unless the file
// says otherwise; the file is not changed by the default.
TEST(ScreenFoundation, Utf8LocaleDrawsLinesUnlessTheFileSaysAscii)
{
    for (bool stored_ascii : {false, true}) {
        SCOPED_TRACE(stored_ascii ? "drawing=1 stored" : "nothing stored");
        PtyScreen screen(COLUMNS, 20);
        if (stored_ascii)
            screen.program_dir().write_config("[term]\ndrawing=1\n");
        ASSERT_TRUE(screen.start({"nomenu"}, {{"BLOKFALL_SEED", "1"}, {"LANG", "C.UTF-8"}}));
        const char* border = stored_ascii ? "|" : "│";
        ASSERT_TRUE(screen.wait_until([&] { return screen.text_at(FIELD_ROWS - 1, RIGHT_BORDER, 1) == border; }))
            << screen.dump();
        EXPECT_EQ(screen.text_at(0, LEFT_BORDER, 1), border) << screen.dump();
        screen.send("q");
        EXPECT_TRUE(screen.wait_exit().has_value());
    }
}
