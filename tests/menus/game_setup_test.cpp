/*
 * Tests for the game setup menu, the main menu and the two-player setup that push fake key bytes,
 * run the menu function and then replay the flushed output into a ScreenModel. Each check reads
 * captions, choices shown in reverse video, highlight backgrounds or the options the menu stored.
 * Options must be set before start_series, because setup_game reads them from the store into the
 * fixture's game. Keys must be queued before the menu runs, and shown() must be called before any
 * cell is read. Table tests call restart() between cases so that every case starts from fresh
 * subsystems, a fresh record and a fresh screen.
 */
#include "menus/menus.h"
#include "menus/menus_internal.h"

#include "config/config.h"
#include "drawing/drawing.h"
#include "frame/frame.h"
#include "game/game.h"
#include "keyboard/keyboard.h"
#include "support/screen_model.h"
#include "support/test_fixture.h"
#include "terminal/terminal.h"

#include <string>
#include <vector>

namespace {

// Key bytes as the terminal delivers them: the cursor keys are 1..4.
constexpr char LEFT[] = "\x01";
constexpr char RIGHT[] = "\x02";
constexpr char UP[] = "\x03";
constexpr char DOWN[] = "\x04";
constexpr char ENTER[] = "\r";
constexpr char ESC[] = "\033";   // only ever the last key pushed, or it starts a sequence

constexpr int HIGHLIGHT_BG = 4;  // blue background of the selected caption in colour
// Column and row handed to game_setup_menu as the menu's origin; the row is also where the Level
// row appears.
constexpr int SETUP_X = 1;
constexpr int SETUP_Y = 4;
// Player 2's block starts seven rows below player 1's, at row 11.
constexpr int PLAYER2_Y = SETUP_Y + 7;

// Rows of the one-player setup menu.
enum SetupRow { LEVEL, HEIGHT, SEPARATOR, INPUT_SETUP, ROTATE, ROTATION_SYS, SOFTDROP };

// Player 2's down key in the two-player tests.
constexpr char P2_DOWN[] = "k";

// Builds n copies of a key: repeated(DOWN, 2) is "\x04\x04", and n = 0 gives an empty string, so
// repeated(DOWN, LEVEL) leaves the highlight on Level.
std::string repeated(const char* key, int n)
{
    std::string keys;
    for (int i = 0; i < n; ++i)
        keys += key;
    return keys;
}

// Shared fixture; the menus draw beneath a title that is already on screen, which lets tests check
// that leaving a menu clears its rows but not the title.
class SetupMenuTest : public BlokfallTest {
protected:
    void SetUp() override
    {
        BlokfallTest::SetUp();
        show_title();
    }

    // The series' game as setup_game fills it from the store.
    void start_series()
    {
        // Pointing current_game at the fixture's record lets the tests read game.players after
        // setup_game and the menus have filled it.
        current_game = &game;
        setup_game();
    }

    // A fresh start for the next case of a table.
    void restart()
    {
        // Mirrors SetUp: subsystems are reset first, then the record and the 80x25 model are
        // replaced and the title is drawn again.
        reset_all_subsystems();
        game = Game{};
        screen = ScreenModel{80, 25};
        show_title();
    }

    int run_setup_menu(const std::string& keys)
    {
        // The menu reads its keys from the fake terminal, so they are queued before the call. The
        // result seen in these tests is 0 on Escape, 1 when the game starts and SETUP_INPUT for
        // Input Setup.
        fake_push_keys(keys);
        return game_setup_menu(0, SETUP_X, SETUP_Y);
    }

    // Everything flushed so far, as the terminal shows it.
    ScreenModel& shown()
    {
        // Replays the output into screen; cells read before this call still hold the previous
        // run's state.
        return show_drawn(screen);
    }

    // The word of a choice list shown in reverse video on the row.
    std::string reversed_word(int row)
    {
        // Concatenates the glyphs of every reverse-video cell across the whole row in column
        // order. With level 3 chosen the result is "3"; two reversed choices would run together
        // into one string.
        std::string word;
        for (int c = 0; c < screen.columns; ++c)
            if (screen.cell(c, row).reverse)
                word += screen.cell(c, row).glyph;
        return word;
    }

    // The rows from first to first + count - 1 whose caption is highlighted.
    std::vector<int> highlighted_rows(int x, int first, int count)
    {
        // Samples one column per row: margin + x + 1, the first caption character after the
        // leading space. For example, highlighted_rows(SETUP_X, SETUP_Y, 7) tests column margin +
        // 2 on rows 4 to 10.
        std::vector<int> rows;
        for (int row = first; row < first + count; ++row)
            if (screen.cell(terminal.margin + x + 1, row).bg == HIGHLIGHT_BG)
                rows.push_back(row);
        return rows;
    }

    // An empty row also counts as blank, since it has no non-space character.
    bool row_is_blank(int row) { return screen.row_text(row).find_first_not_of(' ') == std::string::npos; }

    Game game{};
    ScreenModel screen{80, 25};
};

using SetupMenu = SetupMenuTest;
using MainMenu = SetupMenuTest;
using TwoPlayerSetup = SetupMenuTest;

}  // namespace

// Level takes every digit and stops at 0 and 9, while Height takes digits only up to 5 and ignores
// larger ones.
TEST_F(SetupMenu, DigitSelectorsTakeTheirDigitsAndStayInRange)
{
    struct Case {
        const char* name;
        SetupRow row;
        const char* stored;   // root option the value starts from
        int start;
        std::string key;
        int expected;
    };
    const std::vector<Case> cases = {
        {"'7' on Level", LEVEL, "level", 0, "7", 7},
        {"Right on level 9", LEVEL, "level", 9, RIGHT, 9},
        {"Left on level 0", LEVEL, "level", 0, LEFT, 0},
        {"Right on level 4", LEVEL, "level", 4, RIGHT, 5},
        {"'8' on Height", HEIGHT, "height", 2, "8", 2},
        {"'5' on Height", HEIGHT, "height", 0, "5", 5},
        {"Right on height 5", HEIGHT, "height", 5, RIGHT, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        set_option("", c.stored, c.start, OPT_INT);
        start_series();
        // Leaving with Escape keeps the value in the record, stores nothing.
        EXPECT_EQ(run_setup_menu(repeated(DOWN, c.row) + c.key + ESC), 0);
        const Player& player = game.players[0];
        // Level cases read start_level and Height cases read garbage_height. For example, '8' on
        // Height starting at 2 must leave 2.
        EXPECT_EQ(c.row == LEVEL ? player.start_level : player.garbage_height, c.expected);
        // The store still holds the starting value because Escape stores nothing.
        EXPECT_EQ(get_int("", c.stored), c.start);
        shown();
        EXPECT_EQ(reversed_word(SETUP_Y + c.row), std::to_string(c.expected));
        // A digit the item does not take does not move the highlight either.
        EXPECT_EQ(highlighted_rows(SETUP_X, SETUP_Y, 7), std::vector<int>{SETUP_Y + c.row});
    }
}

// Checks the fixed layout of all seven rows, with the separator on row 2, and the reverse-video
// choices loaded from the store.
TEST_F(SetupMenu, ShowsTheMenuWithItsValues)
{
    set_option("", "level", 3, OPT_INT);
    set_option("", "rotate", ROTATE_CLOCKWISE, OPT_INT);
    start_series();
    run_setup_menu(ESC);
    shown();
    int left = terminal.margin + SETUP_X;
    EXPECT_EQ(screen.text(left, SETUP_Y, 28), " Level  0 1 2 3 4 5 6 7 8 9 ");
    EXPECT_EQ(screen.text(left, SETUP_Y + 2, 17), " ----------------");
    EXPECT_EQ(screen.text(left, SETUP_Y + 3, 16), " Input Setup -> ");
    EXPECT_EQ(screen.text(left, SETUP_Y + 4, 30), " Rotate  clockwise anticlockw.");
    EXPECT_EQ(screen.text(left, SETUP_Y + 5, 33), " Rotation Sys  left right -handed");
    EXPECT_EQ(screen.text(left, SETUP_Y + 6, 27), " Softdrop Speed  1 2 3 5 20");
    EXPECT_EQ(reversed_word(SETUP_Y), "3");
    EXPECT_EQ(reversed_word(SETUP_Y + ROTATE), "clockwise");
    EXPECT_EQ(reversed_word(SETUP_Y + ROTATION_SYS), "right");  // rotate 1: clockwise, right-handed
    EXPECT_EQ(reversed_word(SETUP_Y + SOFTDROP), "1");
}

TEST_F(SetupMenu, AmericanWordsSayCounterclockwise)
{
    // A locale_flags value of 0 selects the American wording of rotate value 0.
    locale_flags = 0;
    set_option("", "rotate", 0, OPT_INT);
    start_series();
    run_setup_menu(ESC);
    shown();
    EXPECT_EQ(reversed_word(SETUP_Y + ROTATE), "counterclockw.");
}

// Speed 4 is not among 1 2 3 5 20, so it is shown as 5 while the record keeps 4.
TEST_F(SetupMenu, ASoftdropSpeedOutsideTheTableShowsAsTheNextLarger)
{
    set_option("", "softdrop", 4, OPT_INT);
    start_series();
    // Five Down presses reach Softdrop because Down skips the separator: Level, Height, Input
    // Setup, Rotate, Rotation Sys, Softdrop.
    run_setup_menu(repeated(DOWN, 5) + ESC);
    shown();
    EXPECT_EQ(reversed_word(SETUP_Y + SOFTDROP), "5");
    EXPECT_EQ(game.softdrop_speed, 4);   // replaced only by Left or Right

    // Left from the shown 5 moves to 3, and Enter stores it under "softdrop".
    EXPECT_EQ(run_setup_menu(repeated(DOWN, 5) + LEFT + ENTER), 1);
    EXPECT_EQ(game.softdrop_speed, 3);
    EXPECT_EQ(get_int("", "softdrop"), 3);
    shown();
    EXPECT_EQ(reversed_word(SETUP_Y + SOFTDROP), "3");
}

TEST_F(SetupMenu, SoftdropSpeedStopsAtBothEnds)
{
    struct Case {
        int start;
        const char* key;
        int expected;
    };
    // The ends do not wrap: 1 stays 1 on Left and 20 stays 20 on Right. Off-table speeds step from
    // their shown position: 5 goes Right to 20, and 30 goes Left to 5.
    for (const Case& c : {Case{1, LEFT, 1}, Case{20, RIGHT, 20}, Case{5, RIGHT, 20}, Case{30, LEFT, 5}}) {
        SCOPED_TRACE(c.start);
        restart();
        start_series();
        // Set after start_series so it replaces the speed setup_game loaded.
        game.softdrop_speed = static_cast<uint8_t>(c.start);
        run_setup_menu(repeated(DOWN, 5) + c.key + ESC);
        EXPECT_EQ(game.softdrop_speed, c.expected);
    }
}

TEST_F(SetupMenu, EnterOnRotateStoresTheValuesAndStartsTheGame)
{
    set_option("", "rotate", 0, OPT_INT);
    start_series();
    // '6' on Level, Down to Height, '2', then Left on Rotate turns it clockwise.
    EXPECT_EQ(run_setup_menu(std::string("6") + DOWN + "2" + DOWN + DOWN + LEFT + ENTER), 1);
    // Enter on any row except Input Setup stores level, height, rotate and softdrop together in
    // the root section.
    EXPECT_EQ(get_int("", "level"), 6);
    EXPECT_EQ(get_int("", "height"), 2);
    EXPECT_EQ(get_int("", "rotate"), ROTATE_CLOCKWISE);
    EXPECT_EQ(get_int("", "softdrop"), 1);
    // A one-player game stores nothing under a player1 section.
    EXPECT_EQ(find_section("player1"), nullptr);
}

TEST_F(SetupMenu, RotationSystemLeftSetsAndRightClearsItsBit)
{
    start_series();
    // Four Down presses reach Rotation Sys. The second run starts from the record the first run
    // left behind.
    run_setup_menu(repeated(DOWN, 4) + RIGHT + ESC);
    EXPECT_EQ(game.players[0].rotation & ROTATE_LEFT_HANDED, 0);
    shown();
    EXPECT_EQ(reversed_word(SETUP_Y + ROTATION_SYS), "right");
    run_setup_menu(repeated(DOWN, 4) + LEFT + ESC);
    EXPECT_EQ(game.players[0].rotation & ROTATE_LEFT_HANDED, ROTATE_LEFT_HANDED);
}

TEST_F(SetupMenu, InputSetupIsItsOwnResultAndStoresNothing)
{
    start_series();
    // The '5' pressed on Input Setup changes nothing. Enter, or Right on its arrow, returns
    // SETUP_INPUT before anything is stored, so "level" stays absent.
    EXPECT_EQ(run_setup_menu(repeated(DOWN, 2) + "5" + ENTER), SETUP_INPUT);
    EXPECT_EQ(run_setup_menu(repeated(DOWN, 2) + RIGHT), SETUP_INPUT);   // its arrow opens it too
    EXPECT_EQ(find_option("", "level"), nullptr);
}

TEST_F(SetupMenu, RunGameSetupReturnsToTheMenuAfterInputSetupAndClearsWhenLeft)
{
    start_series();
    // Input Setup, left with Enter, leads back to the menu with the highlight
    // on Level again, where '4' then sets the level.
    fake_push_keys(repeated(DOWN, 2) + ENTER + ENTER + "4" + ESC);
    EXPECT_EQ(run_game_setup(), 0);
    EXPECT_EQ(game.players[0].start_level, 4);
    shown();
    // Escape clears all seven menu rows, 4 to 10.
    for (int row = SETUP_Y; row < SETUP_Y + 7; ++row)
        EXPECT_TRUE(row_is_blank(row)) << "row " << row << ": " << screen.row_text(row);
    EXPECT_FALSE(row_is_blank(0));   // the title stays
}

TEST_F(SetupMenu, RunGameSetupStartsWithoutClearing)
{
    start_series();
    // Enter on Level starts the game and the menu stays drawn.
    fake_push_keys(ENTER);
    EXPECT_EQ(run_game_setup(), 1);
    shown();
    EXPECT_NE(screen.row_text(SETUP_Y).find("Level"), std::string::npos);
}

TEST_F(MainMenu, ShowsVersionAndCreditBesideTheMenu)
{
    fake_push_keys(ESC);
    // The argument is the previous result, and it selects the highlighted entry; 1 puts it on row
    // 4.
    EXPECT_EQ(run_main_menu(1), 0);
    shown();
    int left = terminal.margin;
    const std::string title = "blokfall " BLOKFALL_VERSION;
    EXPECT_EQ(screen.text(left + 19, 4, static_cast<int>(title.size())), title);
    EXPECT_TRUE(screen.cell(left + 19, 4).bold);
    // Rows 6 to 8 hold text that starts exactly at column 19, with column 18 left blank.
    for (int row = 6; row <= 8; ++row) {
        EXPECT_NE(screen.cell(left + 19, row).glyph, " ") << "row " << row;
        EXPECT_EQ(screen.cell(left + 18, row).glyph, " ") << "row " << row;
    }
    EXPECT_EQ(screen.text(left + 1, 4, 15), " 1-Player Game ");
    EXPECT_EQ(screen.text(left + 1, 6, 16), " Mode  [A-type] ");
    EXPECT_EQ(screen.text(left + 1, 9, 12), " Highscores ");
    EXPECT_EQ(highlighted_rows(1, 4, 6), std::vector<int>{4});
    // Left without a choice: nothing is stored.
    EXPECT_EQ(find_option("", "mode"), nullptr);
}

TEST_F(MainMenu, ChoosingAGameKeepsTheBTypeBitAndDropsTheRest)
{
    struct Case {
        int stored;
        int previous;
        std::string keys;
        int result;
        int mode;
    };
    // Each case stores (stored mode & 4) | chosen entry. For example, 14 with Up from entry 3
    // chooses 2 and stores (14 & 4) | 2 = 6; 0 with the key "2" chooses entry 2 directly and
    // stores 2.
    const std::vector<Case> cases = {
        {4, 1, std::string(DOWN) + ENTER, 2, 6},
        {6, 2, std::string(UP) + ENTER, 1, 5},
        {1, 1, ENTER, 1, 1},
        {14, 3, std::string(UP) + ENTER, 2, 6},
        {0, 1, "2" + std::string(ENTER), 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        restart();
        set_option("", "mode", c.stored, OPT_INT);
        fake_push_keys(c.keys);
        EXPECT_EQ(run_main_menu(c.previous), c.result);
        EXPECT_EQ(get_int("", "mode"), c.mode);
    }
}

TEST_F(MainMenu, TheModeLineSwitchesAndStoresAtOnce)
{
    set_option("", "mode", 2, OPT_INT);
    // Two Down presses from entry 1 land on the Mode row, row 6. Right switches to B-type and
    // stores 6 at once, even though Escape leaves the menu.
    fake_push_keys(std::string(DOWN) + DOWN + RIGHT + ESC);
    EXPECT_EQ(run_main_menu(1), 0);
    EXPECT_EQ(get_int("", "mode"), 6);
    shown();
    EXPECT_EQ(screen.text(terminal.margin + 7, 6, 9), " [B-type]");

    // A previous result of 3 starts on the Mode row, so Left alone turns 6 back into 2.
    fake_push_keys(std::string(LEFT) + ESC);
    EXPECT_EQ(run_main_menu(3), 0);
    EXPECT_EQ(get_int("", "mode"), 2);
}

TEST_F(MainMenu, OtherChoicesReturnTheirPositionAndClearTheMenu)
{
    // The key "o" moves the highlight to entry 5 and Enter returns 5; entries other than a game
    // leave "mode" unstored and clear rows 4 to 9.
    fake_push_keys("o" + std::string(ENTER));
    EXPECT_EQ(run_main_menu(1), 5);
    EXPECT_EQ(find_option("", "mode"), nullptr);
    shown();
    for (int row = 4; row <= 9; ++row)
        EXPECT_TRUE(row_is_blank(row)) << "row " << row << ": " << screen.row_text(row);

    fake_push_keys(ENTER);
    EXPECT_EQ(run_main_menu(6), 6);   // the previous result keeps its item highlighted
}

TEST_F(MainMenu, TheStoredModeChoosesTheFirstEntry)
{
    struct Case {
        int mode;      // -1: none stored
        int entry;
    };
    // 1 and 5 both give 1 and 2 and 6 both give 2, so bit 4 does not matter here; 8 and 10 both
    // give 3, so bit 8 outranks bit 2.
    for (const Case& c : {Case{-1, 1}, Case{1, 1}, Case{5, 1}, Case{2, 2}, Case{6, 2}, Case{8, 3},
                          Case{10, 3}}) {
        SCOPED_TRACE(c.mode);
        restart();
        if (c.mode >= 0)
            set_option("", "mode", c.mode, OPT_INT);
        EXPECT_EQ(first_main_menu_entry(), c.entry);
    }
}

TEST_F(TwoPlayerSetup, EnterGoesToPlayer2OnlyWhenPlayer2AloneStandsOnInputSetup)
{
    struct Case {
        const char* name;
        int p1_down;   // Down presses of each player before the Enter
        int p2_down;
        bool starts;   // the Enter chooses an item that starts the game
        int p1_row;    // each player's highlighted item afterwards
        int p2_row;
    };
    // Input Setup, once chosen and left with Enter, puts its player back on
    // Level; player 1's unbound A then starts the game from wherever player 1
    // stands.
    const std::vector<Case> cases = {
        {"player 2 alone on Input Setup", 0, 2, false, LEVEL, LEVEL},
        {"player 1 on Rotate, player 2 on Input Setup", 3, 2, false, ROTATE, LEVEL},
        {"both on Input Setup", 2, 2, false, LEVEL, INPUT_SETUP},
        {"player 1 alone on Input Setup", 2, 0, false, LEVEL, LEVEL},
        {"neither on Input Setup", 1, 3, true, HEIGHT, ROTATE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        set_option("", "mode", GAME_TWO_PLAYERS, OPT_INT);
        // Binds "k" as player 2's Down so both players can move in the same key stream.
        const uint8_t k[2] = {static_cast<uint8_t>(P2_DOWN[0]), 0};
        bind_key(k, BIND_PLAYER2 | BIND_DOWN);
        start_series();
        std::string keys = repeated(DOWN, c.p1_down) + repeated(P2_DOWN, c.p2_down) + ENTER;
        // Where the first Enter does not start the game, the added Enter leaves Input Setup and
        // the last key starts the game, as the comment above states.
        fake_push_keys(c.starts ? keys : keys + ENTER + "\x05");
        EXPECT_EQ(run_game_setup(), 1);
        // Every queued key must be consumed, so no Enter or A is left unused.
        EXPECT_EQ(fake_pending_keys(), 0u);
        // In two-player mode the values go to the player1 and player2 sections, and no root
        // softdrop is stored.
        EXPECT_NE(find_option("player1", "level"), nullptr);
        EXPECT_NE(find_option("player2", "rotate"), nullptr);
        EXPECT_EQ(find_option("", "softdrop"), nullptr);
        shown();
        // Two-player captions are shifted two columns right to make room for the player tag, and
        // each block has six rows because Softdrop is absent.
        EXPECT_EQ(highlighted_rows(SETUP_X + 2, SETUP_Y, 6), std::vector<int>{SETUP_Y + c.p1_row});
        EXPECT_EQ(highlighted_rows(SETUP_X + 2, PLAYER2_Y, 6), std::vector<int>{PLAYER2_Y + c.p2_row});
    }
}

TEST_F(TwoPlayerSetup, EachPlayerEditsOwnValuesAndTheHighlightFollows)
{
    set_option("", "mode", GAME_TWO_PLAYERS, OPT_INT);
    const uint8_t right[2] = {'l', 0};
    const uint8_t down[2] = {'k', 0};
    bind_key(right, BIND_PLAYER2 | BIND_RIGHT);
    bind_key(down, BIND_PLAYER2 | BIND_DOWN);
    start_series();
    // Player 1: Right on Level; player 2: Down to Height, Right twice.
    fake_push_keys(std::string(RIGHT) + "kll" + ENTER);
    EXPECT_EQ(run_game_setup(), 1);
    EXPECT_EQ(game.players[0].start_level, 1);
    EXPECT_EQ(game.players[0].garbage_height, 0);
    EXPECT_EQ(game.players[1].start_level, 0);
    EXPECT_EQ(game.players[1].garbage_height, 2);
    EXPECT_EQ(get_int("player1", "level"), 1);
    EXPECT_EQ(get_int("player2", "height"), 2);
    shown();
    EXPECT_EQ(reversed_word(SETUP_Y), "1");
    EXPECT_EQ(reversed_word(PLAYER2_Y + HEIGHT), "2");
    EXPECT_EQ(highlighted_rows(SETUP_X + 2, SETUP_Y, 6), std::vector<int>{SETUP_Y});
    EXPECT_EQ(highlighted_rows(SETUP_X + 2, PLAYER2_Y, 6), std::vector<int>{PLAYER2_Y + HEIGHT});
    // Both blocks without the soft-drop speed, each beside its player tag.
    EXPECT_EQ(screen.text(terminal.margin, SETUP_Y + 2, 2), "1P");
    EXPECT_EQ(screen.text(terminal.margin, PLAYER2_Y + 2, 2), "2P");
    EXPECT_EQ(screen.row_text(PLAYER2_Y + 5).find("Rotation Sys") != std::string::npos, true);
    EXPECT_EQ(screen.row_text(PLAYER2_Y + 6).find("Softdrop"), std::string::npos);
}

TEST_F(TwoPlayerSetup, LeavingClearsRows4To16)
{
    set_option("", "mode", GAME_TWO_PLAYERS, OPT_INT);
    start_series();
    fake_push_keys(ESC);
    EXPECT_EQ(run_game_setup(), 0);
    shown();
    // Rows 4 to 16 cover player 1's block at rows 4 to 9 and player 2's at rows 11 to 16.
    for (int row = 4; row <= 16; ++row)
        EXPECT_TRUE(row_is_blank(row)) << "row " << row << ": " << screen.row_text(row);
}

TEST_F(TwoPlayerSetup, HintUnderTheBlocksWhilePlayer2CannotMoveInThem)
{
    // The hint is shown only while player 2 has neither Up nor Down bound and the screen is at
    // least 40 columns wide.
    const std::string hint = "2P keys: Options, Input Setup, player2";
    struct Case {
        const char* name;
        std::vector<BindingCode> player2_actions;
        int columns;
        bool shown;
    };
    const std::vector<Case> cases = {
        {"no keys", {}, 80, true},
        {"left, right, A and B only", {BIND_LEFT, BIND_RIGHT, BIND_A, BIND_B}, 80, true},
        {"a game key only", {BIND_SDROP}, 80, true},
        {"up", {BIND_UP}, 80, false},
        {"down", {BIND_DOWN}, 80, false},
        {"no keys on 40 columns", {}, 40, true},
        {"no keys on 38 columns, too narrow", {}, 38, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        set_screen_width(c.columns);
        show_title();
        // Each listed action gets its own key, counting up from "e".
        char key = 'e';
        for (BindingCode action : c.player2_actions) {
            const uint8_t bytes[2] = {static_cast<uint8_t>(key++), 0};
            bind_key(bytes, BIND_PLAYER2 | action);
        }
        set_option("", "mode", GAME_TWO_PLAYERS, OPT_INT);
        start_series();
        fake_push_keys(ESC);
        EXPECT_EQ(run_game_setup(), 0);
        // The check searches the raw output, because leaving the menu clears the hint from the
        // screen model.
        EXPECT_EQ(fake_output().find(hint) != std::string::npos, c.shown);
        shown();
        EXPECT_TRUE(row_is_blank(SETUP_Y + 14)) << "leaving takes the hint along";
    }
}
