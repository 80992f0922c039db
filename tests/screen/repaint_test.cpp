// The screen drawn again whole: after a stop and continue, after a change of
// the terminal's size, and on Ctrl+L; after a stop or a resize a running
// game pauses first, so the time away never comes back as gravity.

#include "screen/pty_screen.h"
#include "screen/screen_checks.h"

#include <csignal>
#include <gtest/gtest.h>

namespace {

constexpr int COLUMNS = 80;
constexpr int ROWS = 24;
constexpr int FIELD_TOP = 4;     // screen row of field row 0 on a tall screen
constexpr int PAUSE_GUARD_MS = 600;   // a pause drops the keys of its first half second
constexpr char CTRL_L[] = "\x0c";
constexpr char CTRL_Z[] = "\x1a";
constexpr char PAUSED[] = "-- PAUSE --";
constexpr char TOO_SMALL[] = "Too small: need 32x20";

const EnvVars GAME_ENV = {{"BLOKFALL_SEED", "1"}};

// The single-player game's layout on a screen this wide: the panel at the
// margin, the field's left border ten columns further.
int game_margin(int columns) { return (columns - 44) / 2; }
int menu_left(int columns) { return (columns - 34) / 2 + 1; }

// The whole game screen as laid out for that width: panel labels, the
// field's border and the statistics.
bool game_screen_shown(const PtyScreen& screen, int columns)
{
    int margin = game_margin(columns);
    return screen.text_at(FIELD_TOP + 1, margin + 2, 5) == "Score" &&
           screen.text_at(FIELD_TOP + 5, margin + 2, 5) == "Level" &&
           screen.text_at(FIELD_TOP + 9, margin + 2, 5) == "Lines" &&
           screen.text_at(FIELD_TOP + 10, margin + 10, 1) == "|" &&
           screen.text_at(FIELD_TOP + 19, margin + 35, 3) == "Sum";
}

bool paused_game_shown(const PtyScreen& screen, int columns)
{
    return game_screen_shown(screen, columns) && screen.dump().find(PAUSED) != std::string::npos;
}

// The top row of the falling piece ("##" cells) in the field; -1 for none.
int piece_top(const PtyScreen& screen)
{
    int left = game_margin(COLUMNS) + 11;
    for (int row = FIELD_TOP; row < FIELD_TOP + 20; ++row)
        if (screen.text_at(row, left, 20).find("##") != std::string::npos)
            return row - FIELD_TOP;
    return -1;
}

// Started, past "PRESS KEY", with the first piece in the field.
bool start_playing(PtyScreen& screen)
{
    if (!screen.start({"nomenu"}, GAME_ENV) || !screen.wait_for_text("PRESS KEY"))
        return false;
    screen.send(ENTER);
    return screen.wait_until([&] { return piece_top(screen) >= 0; });
}

// A key after the pause's guard time, then the field with its piece again.
bool resume(PtyScreen& screen)
{
    screen.wait_for_quiet(PAUSE_GUARD_MS);
    screen.send("x");
    return screen.wait_until([&] { return screen.dump().find(PAUSED) == std::string::npos && piece_top(screen) >= 0; });
}

bool main_menu_shown(const PtyScreen& screen, int columns)
{
    return screen.text_at(4, menu_left(columns) + 1, 13) == "1-Player Game" &&
           screen.text_at(9, menu_left(columns) + 1, 10) == "Highscores";
}

}  // namespace

TEST(ScreenRepaint, AStoppedGameComesBackWholeAndPausedWithoutTheStoppedTimeAsGravity)
{
    PtyScreen screen(COLUMNS, ROWS);
    screen.set_child_setup(under_job_control);
    ASSERT_TRUE(start_playing(screen)) << screen.dump();
    int before = piece_top(screen);
    screen.send_signal(SIGTSTP);
    ASSERT_TRUE(screen.wait_until([&] { return screen.is_stopped(); }));
    // Three gravity periods and more at level 0 pass while it is stopped.
    EXPECT_TRUE(screen.wait_for_quiet(2500, 4000));
    screen.clear_emulator_screen();
    ASSERT_FALSE(game_screen_shown(screen, COLUMNS)) << "the check below could not fail";
    screen.send_signal(SIGCONT);
    EXPECT_TRUE(screen.wait_until([&] { return paused_game_shown(screen, COLUMNS); })) << screen.dump();
    EXPECT_TRUE(screen.alternate_screen());
    ASSERT_TRUE(resume(screen)) << screen.dump();
    EXPECT_LE(piece_top(screen), before + 1) << screen.dump();
    EXPECT_TRUE(quits_from_game(screen));
}

// Started straight from its terminal (no job-control shell above it), the
// kernel never stops the game: it keeps its own terminal mode and pauses.
TEST(ScreenRepaint, CtrlZWithoutJobControlKeepsTheGamesTerminalModeAndPauses)
{
    PtyScreen screen(COLUMNS, ROWS);
    ASSERT_TRUE(start_playing(screen)) << screen.dump();
    termios game_settings = screen.terminal_settings();
    screen.send(CTRL_Z);
    EXPECT_TRUE(screen.wait_until([&] { return paused_game_shown(screen, COLUMNS); })) << screen.dump();
    EXPECT_TRUE(screen.wait_for_quiet(PAUSE_GUARD_MS));
    EXPECT_TRUE(same_terminal_settings(screen.terminal_settings(), game_settings));
    EXPECT_TRUE(screen.alternate_screen());
    EXPECT_FALSE(screen.cursor_visible());
    // Unechoed, and one key at a time: 'q' quits without Enter.
    screen.send("q");
    EXPECT_TRUE(exits_cleanly(screen));
}

TEST(ScreenRepaint, CtrlLDrawsTheMenuAndTheGameAgainAfterTheScreenWasCleared)
{
    PtyScreen screen(COLUMNS, ROWS);
    ASSERT_TRUE(screen.start({}, GAME_ENV));
    ASSERT_TRUE(screen.wait_until([&] { return main_menu_shown(screen, COLUMNS); })) << screen.dump();
    ASSERT_TRUE(screen.wait_for_quiet(100));
    screen.clear_emulator_screen();
    screen.send(CTRL_L);
    EXPECT_TRUE(screen.wait_until([&] { return main_menu_shown(screen, COLUMNS); })) << screen.dump();
    // Not taken as a key: the menu is still the main menu, on its first item.
    screen.send(ENTER);
    EXPECT_TRUE(screen.wait_for_text("Softdrop Speed")) << screen.dump();
    screen.send(ENTER);
    ASSERT_TRUE(screen.wait_for_text("PRESS KEY")) << screen.dump();
    screen.send(ENTER);
    ASSERT_TRUE(screen.wait_until([&] { return piece_top(screen) >= 0; })) << screen.dump();
    screen.clear_emulator_screen();
    screen.send(CTRL_L);
    // Only drawn again: the game plays on, unpaused, and its piece keeps falling.
    EXPECT_TRUE(screen.wait_until([&] { return game_screen_shown(screen, COLUMNS) && piece_top(screen) >= 0; }))
        << screen.dump();
    int top = piece_top(screen);
    EXPECT_TRUE(screen.wait_until([&] { return piece_top(screen) > top; })) << screen.dump();
    EXPECT_EQ(screen.dump().find(PAUSED), std::string::npos) << screen.dump();
    EXPECT_TRUE(quits_from_game(screen));
}

TEST(ScreenRepaint, AResizeLaysTheGameOutAgainAndATooSmallTerminalSaysWhatItNeeds)
{
    PtyScreen screen(COLUMNS, ROWS);
    ASSERT_TRUE(start_playing(screen)) << screen.dump();
    ASSERT_TRUE(game_screen_shown(screen, COLUMNS)) << screen.dump();
    screen.resize(100, 30);
    EXPECT_TRUE(screen.wait_until([&] { return paused_game_shown(screen, 100); })) << screen.dump();
    screen.resize(40, 15);
    EXPECT_TRUE(screen.wait_for_text(TOO_SMALL)) << screen.dump();
    EXPECT_FALSE(screen.dump().find("Score") != std::string::npos) << screen.dump();
    screen.resize(COLUMNS, ROWS);
    EXPECT_TRUE(screen.wait_until([&] { return paused_game_shown(screen, COLUMNS); })) << screen.dump();
    EXPECT_TRUE(screen.dump().find(TOO_SMALL) == std::string::npos);
    ASSERT_TRUE(resume(screen)) << screen.dump();
    EXPECT_TRUE(game_screen_shown(screen, COLUMNS)) << screen.dump();
    EXPECT_TRUE(quits_from_game(screen));
}

TEST(ScreenRepaint, AResizeLaysTheMenuOutAgainButColumnsFromTheEnvironmentStillRule)
{
    PtyScreen screen(COLUMNS, ROWS);
    ASSERT_TRUE(screen.start({}, GAME_ENV));
    ASSERT_TRUE(screen.wait_until([&] { return main_menu_shown(screen, COLUMNS); })) << screen.dump();
    screen.resize(100, 30);
    EXPECT_TRUE(screen.wait_until([&] { return main_menu_shown(screen, 100); })) << screen.dump();
    screen.send("q");
    EXPECT_TRUE(exits_cleanly(screen));

    EnvVars fixed_width = GAME_ENV;
    fixed_width.push_back({"COLUMNS", "80"});
    PtyScreen fixed(COLUMNS, ROWS);
    ASSERT_TRUE(fixed.start({}, fixed_width));
    ASSERT_TRUE(fixed.wait_until([&] { return main_menu_shown(fixed, COLUMNS); })) << fixed.dump();
    fixed.resize(100, 30);
    EXPECT_TRUE(fixed.wait_for_quiet(200));
    fixed.clear_emulator_screen();
    fixed.send(CTRL_L);
    EXPECT_TRUE(fixed.wait_until([&] { return main_menu_shown(fixed, COLUMNS); })) << fixed.dump();
    fixed.send("q");
    EXPECT_TRUE(exits_cleanly(fixed));
}

namespace {

// The screen as it stands, then cleared and drawn again by Ctrl+L: it must
// come back exactly as it was.
void expect_ctrl_l_draws_it_as_it_was(PtyScreen& screen)
{
    ASSERT_TRUE(screen.wait_for_quiet(200));
    std::string before = screen.dump();
    screen.clear_emulator_screen();
    ASSERT_NE(screen.dump(), before) << "the check below could not fail";
    screen.send(CTRL_L);
    EXPECT_TRUE(screen.wait_until([&] { return screen.dump() == before; }))
        << "before:\n" << before << "after:\n" << screen.dump();
}

}  // namespace

// The next-piece box and the statistics come back as they were shown, on
// the start screen and after the game ended.
TEST(ScreenRepaint, CtrlLDrawsTheStartAndTheEndOfAGameAsTheyWere)
{
    PtyScreen screen(COLUMNS, ROWS);
    ASSERT_TRUE(screen.start({"nomenu"}, GAME_ENV) && screen.wait_for_text("PRESS KEY")) << screen.dump();
    expect_ctrl_l_draws_it_as_it_was(screen);
    screen.send(ENTER);
    // Hard drops pile the pieces up until one cannot enter; a drop right
    // after a piece enters is ignored, so keep dropping.
    constexpr int MOST_DROPS = 100;
    for (int i = 0; i < MOST_DROPS && !screen.wait_for_text("GAME OVER", 100); ++i)
        screen.send(" ");
    ASSERT_TRUE(screen.wait_for_text("GAME OVER")) << screen.dump();
    expect_ctrl_l_draws_it_as_it_was(screen);
    screen.send("q");
    EXPECT_TRUE(exits_cleanly(screen));
}

// Pop-up lists and the tetromino colours box come back over the options
// menu they were opened from.
TEST(ScreenRepaint, CtrlLDrawsPopUpsAndTheColoursBoxOverTheOptionsMenu)
{
    PtyScreen screen(COLUMNS, ROWS);
    ASSERT_TRUE(screen.start({}, GAME_ENV));
    ASSERT_TRUE(screen.wait_until([&] { return main_menu_shown(screen, COLUMNS); })) << screen.dump();
    screen.send(std::string(DOWN) + DOWN + DOWN + ENTER);
    ASSERT_TRUE(screen.wait_for_text("Tetromino")) << screen.dump();
    screen.send(ENTER);   // "Input Setup": who gets keys
    ASSERT_TRUE(screen.wait_for_text("single player")) << screen.dump();
    expect_ctrl_l_draws_it_as_it_was(screen);
    screen.send(ESC);
    screen.send(std::string(DOWN) + DOWN + DOWN + DOWN + DOWN + ENTER);   // "Board BG"
    ASSERT_TRUE(screen.wait_for_text("blank")) << screen.dump();
    expect_ctrl_l_draws_it_as_it_was(screen);
    screen.send(ESC);
    screen.send(std::string(DOWN) + ENTER + DOWN + RIGHT);   // "Tetromino Colours", on T
    ASSERT_TRUE(screen.wait_for_text("O   4")) << screen.dump();
    expect_ctrl_l_draws_it_as_it_was(screen);
    screen.send("q");
    EXPECT_TRUE(exits_cleanly(screen));
}

// A second repaint starts from the first one's cleared screen, not from
// where the program started drawing.
TEST(ScreenRepaint, CtrlLTwiceDrawsTheTwoPlayerSetupAsItWas)
{
    PtyScreen screen(COLUMNS, ROWS);
    ASSERT_TRUE(screen.start({}, GAME_ENV));
    ASSERT_TRUE(screen.wait_until([&] { return main_menu_shown(screen, COLUMNS); })) << screen.dump();
    screen.send(std::string(DOWN) + ENTER);
    ASSERT_TRUE(screen.wait_for_text("2P")) << screen.dump();
    expect_ctrl_l_draws_it_as_it_was(screen);
    screen.send(std::string(DOWN) + DOWN);
    expect_ctrl_l_draws_it_as_it_was(screen);
    screen.send("q");
    EXPECT_TRUE(exits_cleanly(screen));
}

// However small the terminal, the message shows whole, and 'q' leaves.
TEST(ScreenRepaint, ATinyTerminalShowsTheWholeMessageAndQLeaves)
{
    PtyScreen screen(20, 10);
    ASSERT_TRUE(screen.start({}));
    EXPECT_TRUE(screen.wait_for_text("need 32x20")) << screen.dump();
    EXPECT_NE(screen.dump().find("Too small:"), std::string::npos) << screen.dump();
    screen.send("x");
    screen.send("q");
    EXPECT_TRUE(exits_cleanly(screen, 0));
    EXPECT_FALSE(screen.alternate_screen());
}
