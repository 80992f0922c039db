/*
 * Checks the text and colours that the side panel, top-score list, piece statistics, playfield
 * messages, two-player panel, match-result box and player tag put on an 80-column screen. Each
 * test sets fields of the fixture's Game, calls the drawing functions, and then reads the result
 * through shown(), which hands the drawn output to a ScreenModel. Cells are then compared by
 * glyph, foreground, background, bold and reverse. Table-driven tests call restart() before each
 * case, because the subsystems, the game state and the screen model would otherwise carry over
 * between drawings. current_game points at the fixture's game while a test runs.
 */
#include "config/config.h"
#include "drawing/drawing.h"
#include "frame/frame.h"
#include "highscores/highscores.h"
#include "keyboard/keyboard.h"
#include "support/screen_model.h"
#include "support/test_fixture.h"

#include <map>
#include <string>
#include <vector>

namespace {

// The vertical line glyph, compared cell by cell against the outer line at column 32 and the
// playfield borders.
constexpr const char* BAR = "\u2502";  // │

// A running game on an 80x20 colour screen with line-drawing glyphs.
class PanelTest : public BlokfallTest {
protected:
    // start_game runs after the base setup, so its flags and game state are the last values
    // written.
    void SetUp() override
    {
        BlokfallTest::SetUp();
        start_game();
    }
    // Clears the global pointer so that no later test reaches this fixture's Game after it is
    // destroyed.
    void TearDown() override { current_game = nullptr; }

    void start_game()
    {
        // Clearing TERM_MONO, TERM_LIGHT_BG and the other style bits leaves the colour style with
        // box-drawing glyphs that most expectations below are written for.
        terminal.flags = 0;
        game.state = GAME_RUNNING;
        current_game = &game;
    }

    // A fresh start for the next case of a table.
    void restart()
    {
        // The subsystems are reset before start_game so the fresh flags and state are not wiped
        // again. The screen model is replaced too; otherwise cells from the previous case would
        // still show wherever the next case draws nothing.
        reset_all_subsystems();
        start_game();
        screen = ScreenModel{80, 25};
    }

    void use_tall_screen()
    {
        // With TERM_TALL and 25 lines, the panel and outer line move down to rows 4..23 in the
        // tests below.
        terminal.flags |= TERM_TALL;
        terminal.screen_lines = 25;
    }

    void use_two_players()
    {
        game.flags |= GAME_TWO_PLAYERS;
        // Both the game flag and the screen layout are switched, because the two-player drawing
        // reads positions from the layout.
        set_layout_two_players(true);
    }

    // Everything drawn so far, as the terminal shows it.
    ScreenModel& shown()
    {
        return show_drawn(screen);
    }

    void set_highscores(const std::vector<int32_t>& scores)
    {
        // Fills entries from the top of the table. Entries past scores.size() keep whatever they
        // held before.
        for (size_t i = 0; i < scores.size(); ++i)
            highscore_table[i].score = scores[i];
    }

    // Value-initialised, so a test only sets the fields it checks.
    Game game{};
    // References into game, bound at construction. They are valid because game is declared before
    // them.
    Player& player1 = game.players[0];
    Player& player2 = game.players[1];
    // 80 by 25 cells, enough for the tall layout. Short-screen tests read only rows 0..19.
    ScreenModel screen{80, 25};
};

// Pads or cuts text to width with spaces, so an expected line compares with a fixed-width slice of
// the screen. For example, padded("", 10) is ten spaces, a blank line.
std::string padded(std::string text, size_t width)
{
    text.resize(width, ' ');
    return text;
}

}  // namespace

using SinglePanel = PanelTest;

// Short screen: the panel fills columns 0..9 of rows 0..19 and ends in a Next box. The score has
// six digits, so 1234567 shows as 234567. Level 7 shows as 07 and 42 lines as 042.
TEST_F(SinglePanel, ShortScreenLayoutWithNumbersAndNextBox)
{
    player1.level = 7;
    player1.score = 1234567;
    player1.lines = 42;
    draw_panel();
    const std::vector<std::string> expected = {
        "┌────────┤", "│ Score ░│", "│ 234567 │", "│░░░░░░░░│", "├────────┤",
        "│ Level ░│", "│░░ 07 ░░│", "│░░░░░░░░│", "├────────┤", "│ Lines ░│",
        "│░░ 042 ░│", "│░░░░░░░░│", "├────────┤", "│░ Next ░│", "│        │",
        "│        │", "│        │", "└────────┤", "         │", "         │",
    };
    ScreenModel& s = shown();
    // Rows 18 and 19 keep only the right-hand border, because the panel frame closes at row 17.
    for (int row = 0; row < 20; ++row)
        EXPECT_EQ(s.text(0, row, 10), expected[row]) << "row " << row;
}

// With 25 lines the frame runs from row 4 to row 16 and the Next box is left out. Rows 17..23 keep
// only the right edge.
TEST_F(SinglePanel, TallScreenClosesTheBoxesAndLeavesOutTheNextBox)
{
    use_tall_screen();
    draw_panel();
    ScreenModel& s = shown();
    EXPECT_EQ(s.text(0, 4, 10), "┌────────┤");
    EXPECT_EQ(s.text(0, 5, 10), "│ Score ░│");
    EXPECT_EQ(s.text(0, 16, 10), "└────────┤");
    for (int row = 17; row < 24; ++row)
        EXPECT_EQ(s.text(0, row, 10), "         │") << "row " << row;
    // Column 32 is the outer line right of the playfield. It spans the same rows 4..23 as the
    // panel.
    for (int row = 4; row < 24; ++row)
        EXPECT_EQ(s.cell(32, row).glyph, BAR) << "row " << row;
}

// Level 7 picks colour 2 for the frame, as both foreground and background and in bold, and for the
// outer line. The labels are black on it, while the numbers keep the default colours in bold.
TEST_F(SinglePanel, LevelSevenIsGreenWithBlackLabelsAndGreenOuterLine)
{
    player1.level = 7;
    draw_panel();
    ScreenModel& s = shown();

    const ScreenCell& frame = s.cell(0, 0);
    EXPECT_EQ(frame.glyph, "┌");
    EXPECT_EQ(frame.fg, 2);
    EXPECT_EQ(frame.bg, 2);
    EXPECT_TRUE(frame.bold);

    // Rows 1, 5 and 9 hold the Score, Level and Lines labels, and column 2 is the first letter of
    // each.
    for (int row : {1, 5, 9}) {
        const ScreenCell& label = s.cell(2, row);
        EXPECT_EQ(label.fg, 0) << "row " << row;
        EXPECT_EQ(label.bg, 2) << "row " << row;
        EXPECT_FALSE(label.bold);
    }

    // Column 5 of row 6 is the 7 of "07" in "│░░ 07 ░░│".
    const ScreenCell& number = s.cell(5, 6);
    EXPECT_EQ(number.glyph, "7");
    EXPECT_EQ(number.fg, DEFAULT_COLOUR);
    EXPECT_EQ(number.bg, DEFAULT_COLOUR);
    EXPECT_TRUE(number.bold);

    for (int row = 0; row < 20; ++row) {
        const ScreenCell& outer = s.cell(32, row);
        EXPECT_EQ(outer.glyph, BAR) << "row " << row;
        EXPECT_EQ(outer.fg, 2);
        EXPECT_EQ(outer.bg, DEFAULT_COLOUR);
    }
    EXPECT_EQ(s.cell(9, 18).fg, 2) << "lower frame lines in the text colour";
}

// A mono terminal marks the frame with reverse video instead of colour. The border at row 14 and
// the outer line at column 32 stay plain, and no cell of row 0 gets a foreground colour.
TEST_F(SinglePanel, MonoFrameInReverseVideoAndTheRestPlain)
{
    terminal.flags = TERM_MONO;
    draw_panel();
    ScreenModel& s = shown();
    EXPECT_TRUE(s.cell(0, 0).reverse);
    EXPECT_TRUE(s.cell(0, 14).glyph == BAR && !s.cell(0, 14).reverse);
    EXPECT_FALSE(s.cell(32, 0).reverse);
    for (int column = 0; column < 33; ++column)
        EXPECT_EQ(s.cell(column, 0).fg, DEFAULT_COLOUR) << "column " << column;
}

TEST_F(SinglePanel, NumbersAreNotBoldOnALightBackground)
{
    terminal.flags |= TERM_LIGHT_BG;
    player1.score = 5;
    // Only the numbers are drawn here, so the panel area is selected at origin 0,0 first. A score
    // of 5 is zero-padded to 000005.
    select_area(AREA_PANEL, 0, 0);
    draw_panel_numbers();
    ScreenModel& s = shown();
    EXPECT_EQ(s.text(1, 2, 8), " 000005 ");
    EXPECT_FALSE(s.cell(7, 2).bold);
}

// Levels 4 and 5 use different colours, so update_panel with true redraws the frame as well. The
// frame background becomes 6 (cyan) and the level field reads 05.
TEST_F(SinglePanel, LevelChangeRedrawsTheWholePanelInTheNewColour)
{
    player1.level = 4;
    draw_panel();
    // Feeds the first drawing into the screen model before the level changes.
    shown();
    player1.level = 5;
    update_panel(1, true);
    ScreenModel& s = shown();
    EXPECT_EQ(s.cell(0, 0).bg, 6);
    EXPECT_EQ(s.cell(2, 1).fg, 0) << "black labels on cyan";
    EXPECT_EQ(s.text(3, 6, 4), " 05 ");
}

// update_panel with false redraws the numbers, the top-score list and the statistics. The frame
// cell at 0,0 is still the blank the screen model started with.
TEST_F(SinglePanel, NumbersUpdateAlsoRefreshesTopScoresAndStatistics)
{
    set_highscores({50000});
    player1.score = 12345;
    game.piece_counts[PIECE_T] = 3;
    update_panel(1, false);
    ScreenModel& s = shown();
    EXPECT_EQ(s.text(1, 2, 8), " 012345 ");
    EXPECT_EQ(s.text(35, 1, 10), "Top Scores");
    // Statistics begin at row 11 with I, one row per type. T is the sixth type, so its line is row
    // 16, and 3 is shown as 003.
    EXPECT_EQ(s.text(36, 16, 7), "▒T░ 003");
    EXPECT_EQ(s.cell(0, 0).glyph, " ") << "the frame is not drawn again";
}

using TopScores = PanelTest;

// One table case: the scores written to the table, the running player's score, and the expected
// text of each line below the title.
struct TopScoresCase {
    const char* name;
    std::vector<int32_t> table;
    int32_t running;
    std::vector<std::string> lines;  // below the title
};

// The marker goes above the first entry that the running score beats strictly, and a tie goes
// below. A score too low to enter gets no marker. Only five entries are listed even when the table
// holds ten.
TEST_F(TopScores, ListAndMarkerForTheRunningScore)
{
    const std::string marker = "---------";
    const std::vector<int32_t> ten = {200000, 180000, 160000, 140000, 120000,
                                      100000, 80000,  60000,  40000,  20000};
    // In "wide scores", 1234567 takes all seven digits, so no space follows its "1.". An empty
    // string marks a line that must be blank.
    const std::vector<TopScoresCase> cases = {
        {"wide scores", {1234567, 54321}, 0, {"1.1234567", "2. 054321", ""}},
        {"marker between", {50000, 40000, 30000}, 45000,
         {"1. 050000", marker, "2. 040000", "3. 030000"}},
        {"tie goes below", {50000, 40000, 30000}, 40000,
         {"1. 050000", "2. 040000", marker, "3. 030000"}},
        {"above all", {50000, 40000, 30000}, 60000,
         {marker, "1. 050000", "2. 040000", "3. 030000"}},
        {"after a short list", {50000, 40000, 30000}, 20000,
         {"1. 050000", "2. 040000", "3. 030000", marker}},
        {"too low to enter", {50000, 40000, 30000}, 11000,
         {"1. 050000", "2. 040000", "3. 030000", ""}},
        {"beats the tenth", ten, 25000,
         {"1. 200000", "2. 180000", "3. 160000", "4. 140000", "5. 120000", marker}},
        {"ties the tenth", ten, 20000,
         {"1. 200000", "2. 180000", "3. 160000", "4. 140000", "5. 120000", ""}},
    };
    // Each case restarts, so neither the table nor an earlier marker carries into the next one.
    for (const TopScoresCase& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        set_highscores(c.table);
        player1.score = c.running;
        draw_top_scores();
        ScreenModel& s = shown();
        EXPECT_EQ(s.text(35, 1, 10), "Top Scores");
        for (size_t i = 0; i < c.lines.size(); ++i)
            EXPECT_EQ(s.text(35, 2 + i, 10), padded(c.lines[i], 10)) << "line " << i;
        // The line after the last expected one must be blank, so the list is never longer than the
        // case says.
        EXPECT_EQ(s.text(35, 2 + c.lines.size(), 10), padded("", 10));
    }
}

// 60000 beats the only entry, so the marker is on row 2 in red (1) and the entry follows on row 3
// in the default colour. The title is bold magenta (5).
TEST_F(TopScores, TitleIsMagentaAndMarkerRed)
{
    set_highscores({50000});
    player1.score = 60000;
    draw_top_scores();
    ScreenModel& s = shown();
    EXPECT_EQ(s.cell(35, 1).fg, 5);
    EXPECT_TRUE(s.cell(35, 1).bold);
    EXPECT_EQ(s.cell(35, 2).fg, 1);
    EXPECT_EQ(s.cell(35, 3).fg, DEFAULT_COLOUR) << "entries in normal text";
}

// 20000 puts the marker on row 5, after three entries. The second draw at 11000 must blank that
// row itself, because nothing else clears the screen in between.
TEST_F(TopScores, MarkerLeftFromAnEarlierDrawIsCleared)
{
    set_highscores({50000, 40000, 30000});
    player1.score = 20000;
    draw_top_scores();
    player1.score = 11000;  // a new game, below the entry limit
    draw_top_scores();
    EXPECT_EQ(shown().text(35, 5, 10), padded("", 10));
}

// At 46 columns, and with an empty table, nothing is written at all. Both the captured output and
// the still-buffered terminal.output are checked.
TEST_F(TopScores, NothingOnNarrowScreensOrWithAnEmptyTable)
{
    set_highscores({50000});
    terminal.screen_columns = 46;
    draw_top_scores();
    EXPECT_EQ(fake_take_output() + terminal.output, "");

    terminal.screen_columns = 80;
    // Value-initialising the whole table empties it.
    highscore_table = {};
    draw_top_scores();
    EXPECT_EQ(fake_take_output() + terminal.output, "");
}

using Statistics = PanelTest;

// Each count is three digits at column 36 from row 11 down, in type order I J L O S T Z. The
// letter cell takes the piece's colour and the count keeps the default. The sum is
// 255+200+150+0+17+99+1 = 722, shown with four digits as 0722.
TEST_F(Statistics, CountsPerPieceInItsColourAndTheirSum)
{
    game.piece_counts = {255, 200, 150, 0, 17, 99, 1};
    keep_piece_counts();
    draw_statistics();
    ScreenModel& s = shown();
    const std::vector<std::string> expected = {
        "▒I░ 255", "▒J░ 200", "▒L░ 150", "▒O░ 000", "▒S░ 017", "▒T░ 099", "▒Z░ 001",
    };
    for (int k = 0; k < PIECE_TYPES; ++k) {
        EXPECT_EQ(s.text(36, 11 + k, 7), expected[k]);
        EXPECT_EQ(s.cell(36, 11 + k).bg, drawing.piece_colours[k]) << "piece " << k;
        EXPECT_EQ(s.cell(40, 11 + k).bg, DEFAULT_COLOUR);
    }
    // Row 18 holds the rule above the sum, starting three columns in from column 35.
    EXPECT_EQ(s.text(35, 18, 8), "   -----");
    EXPECT_EQ(s.text(35, 19, 8), "Sum 0722");
}

// With TERM_ZK each piece letter is framed by its colour's character pair instead of shaded
// blocks.
TEST_F(Statistics, ZkStyleFramesEachLetterWithItsColoursCharacters)
{
    terminal.flags = TERM_ZK;
    draw_statistics();
    ScreenModel& s = shown();
    EXPECT_EQ(s.text(36, 11, 3), "<I>");
    EXPECT_EQ(s.text(36, 12, 3), "{J}");
    EXPECT_EQ(s.text(36, 17, 3), "@Z@");
}

// At 44 columns the statistics do not fit, so nothing is written.
TEST_F(Statistics, LeftOutBelowFortyFiveColumns)
{
    terminal.screen_columns = 44;
    draw_statistics();
    EXPECT_EQ(fake_take_output() + terminal.output, "");
}

using FieldMessage = PanelTest;

// The message's first letter is at column 17 for a left-handed player and 16 otherwise. It sits on
// field row 3, or row 7 on a tall screen. The check includes one padding space on each side.
TEST_F(FieldMessage, PressKeyStandsOnPlayfieldRowThree)
{
    struct Case {
        bool left_handed;
        bool tall;
        int column;
        int row;
    };
    for (Case c : {Case{true, false, 17, 3}, Case{false, false, 16, 3}, Case{true, true, 17, 7},
                   Case{false, true, 16, 7}}) {
        SCOPED_TRACE(testing::Message() << "left handed " << c.left_handed << ", tall " << c.tall);
        restart();
        if (c.tall)
            use_tall_screen();
        player1.rotation = c.left_handed ? ROTATE_LEFT_HANDED : 0;
        show_press_key();
        ScreenModel& s = shown();
        EXPECT_EQ(s.text(c.column - 1, c.row, 11), " PRESS KEY ");
        EXPECT_EQ(s.cell(c.column, c.row).fg, 5);
        EXPECT_TRUE(s.cell(c.column, c.row).bold);
    }
}

TEST_F(FieldMessage, PressKeyOnBothFieldsOfAMatch)
{
    use_two_players();
    player2.rotation = ROTATE_LEFT_HANDED;
    show_press_key();
    ScreenModel& s = shown();
    // In a match both fields show the message, at columns 6 and 41.
    EXPECT_EQ(s.text(6, 3, 9), "PRESS KEY");
    EXPECT_EQ(s.text(41, 3, 9), "PRESS KEY");
}

// The key legend under "PRESS KEY" on field rows 5..9 of a one-player game:
// each action's keys from the bindings, right-aligned before it.
TEST_F(FieldMessage, PressKeyShowsTheKeyLegendOfTheBindings)
{
    // One byte to bind and the action it gets.
    struct Binding {
        uint8_t key;
        BindingCode code;
    };
    struct Case {
        const char* name;
        std::vector<Binding> bindings;
        std::array<const char*, KEY_LEGEND_ENTRIES> rows;   // the field's 20 columns
    };
    // A byte above 127 is shown by its decimal value: 0xE9 reads 233.
    const std::vector<Case> cases = {
        {"the default keys", {},
         {"   LFT RGT move     ", "        UP turn     ", "     SPACE drop     ", "         p pause    ",
          "       Esc leave    "}},
        {"a letter bound for left", {{'a', BIND_LEFT}},
         {"    a RGT move      ", "       UP turn      ", "    SPACE drop      ", "        p pause     ",
          "      Esc leave     "}},
        // A bound p is no pause key any more; Enter still is.
        {"p bound for the hard drop, w for turning", {{'p', BIND_HDROP}, {'w', BIND_UP}},
         {"   LFT RGT move     ", "         w turn     ", "         p drop     ", "     Enter pause    ",
          "       Esc leave    "}},
        {"a byte above ASCII", {{0xE9, BIND_RIGHT}},
         {"   LFT 233 move     ", "        UP turn     ", "     SPACE drop     ", "         p pause    ",
          "       Esc leave    "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        for (const Binding& binding : c.bindings) {
            // bind_key takes a zero-terminated byte string, so the single key is followed by a 0.
            const uint8_t bytes[2] = {binding.key, 0};
            bind_key(bytes, binding.code);
        }
        show_press_key();
        ScreenModel& s = shown();
        for (int i = 0; i < KEY_LEGEND_ENTRIES; ++i)
            EXPECT_EQ(s.text(11, 5 + i, 20), c.rows[static_cast<size_t>(i)]) << "row " << 5 + i;
        // Row 10, just below the five legend rows, must stay blank.
        EXPECT_EQ(s.text(11, 10, 20), std::string(20, ' '));
    }
}

// Player 2's legend at column 39 lists only the actions that have keys, so its pause and leave
// lines move up and a blank row follows.
TEST_F(FieldMessage, EachPlayerOfAMatchSeesItsOwnKeys)
{
    use_two_players();
    const uint8_t j[2] = {'j', 0};
    const uint8_t l[2] = {'l', 0};
    bind_key(j, BIND_PLAYER2 | BIND_LEFT);
    bind_key(l, BIND_PLAYER2 | BIND_RIGHT);
    show_press_key();
    ScreenModel& s = shown();
    EXPECT_EQ(s.text(3, 5, 15), " LFT RGT move  ");
    EXPECT_EQ(s.text(3, 7, 15), "   SPACE drop  ");
    // Player 2 can only move: no line for the actions without a key.
    const std::vector<std::string> second = {" j l move  ", "   p pause ", " Esc leave ", "           "};
    for (size_t i = 0; i < second.size(); ++i)
        EXPECT_EQ(s.text(39, 5 + static_cast<int>(i), 11), second[i]) << "row " << 5 + i;
}

TEST_F(FieldMessage, KeyLegendCoversNoSettledCells)
{
    // A settled cell in player 1's rows[8] keeps the whole legend off rows 5..9, while PRESS KEY
    // on row 3 is still drawn.
    player1.rows[8] = 1;   // high garbage reaches the legend's rows
    show_press_key();
    ScreenModel& s = shown();
    EXPECT_NE(s.row_text(3).find("PRESS KEY"), std::string::npos);
    for (int row = 5; row < 10; ++row)
        EXPECT_EQ(s.text(11, row, 20), std::string(20, ' ')) << "row " << row;
}

// The empty dotted field is drawn first; the message is then shown and hidden. Every field row
// must be back to the empty row captured beforehand.
TEST_F(FieldMessage, HidingPressKeyDrawsItsRowsAgain)
{
    drawing.bg_dot = DOT_CHAR;
    game.state = GAME_READY;
    draw_field(1, FIELD_HEIGHT - 1);
    // Row 0 of the empty field is the reference, since with no settled cells every row looks the
    // same.
    const std::string empty_field = shown().text(11, 0, 20);
    show_press_key();
    ASSERT_NE(shown().row_text(5).find("move"), std::string::npos);
    hide_press_key();
    ScreenModel& s = shown();
    for (int row = 0; row < FIELD_HEIGHT; ++row)
        EXPECT_EQ(s.text(11, row, 20), empty_field) << "row " << row;
}

// With false the text keeps normal attributes. A five-letter text starts at column 18 on player
// 1's row 3.
TEST_F(FieldMessage, PlainMessageKeepsNormalAttributes)
{
    show_field_message(1, "HELLO", false);
    ScreenModel& s = shown();
    EXPECT_EQ(s.text(18, 3, 5), "HELLO") << "five characters stay in place";
    EXPECT_EQ(s.cell(18, 3).fg, DEFAULT_COLOUR);
    EXPECT_FALSE(s.cell(18, 3).bold);
}

TEST_F(FieldMessage, PauseHidesTheFieldBehindDots)
{
    drawing.bg_dot = DOT_CHAR;
    game.state = GAME_PAUSED;
    // Puts X in field columns 11..30 on every row, so any cell the pause screen fails to redraw
    // would show one.
    for (auto& row : screen.grid)
        for (int c = 11; c < 31; ++c)
            row[c].glyph = "X";
    show_pause_screen(nullptr);
    ScreenModel& s = shown();
    // Dots every four columns from field column 1, as on an empty right-handed row.
    const std::string dots = " ·   ·   ·   ·   ·  ";
    // The message, and under it the keys that end the pause.
    const std::map<int, std::string> texts = {
        {3, " ·  -- PAUSE --  ·  "},
        {5, "  Any key resumes   "},
        {7, " Esc or Backspace   "},
        {8, "  leaves the game   "},
    };
    for (int row = 0; row < 20; ++row) {
        auto text = texts.find(row);
        EXPECT_EQ(s.text(11, row, 20), text == texts.end() ? dots : text->second) << "row " << row;
    }
    // Column 15 lies inside "-- PAUSE --". Row 5's key line is not in the highlight colour.
    EXPECT_EQ(s.cell(15, 3).fg, 5);
    EXPECT_NE(s.cell(15, 5).fg, 5) << "only the message is highlighted";
}

using TwoPlayerPanel = PanelTest;

// The two-player panel spans columns 22..33 and shows both players' wins, levels and lines side by
// side. It has a blue (4) frame and white-on-blue labels.
TEST_F(TwoPlayerPanel, WinsLevelsAndLinesOfBothPlayers)
{
    use_two_players();
    player1.score = 2;
    player2.score = 0x10001;  // only the low 16 bits count wins
    player1.level = 3;
    player2.level = 12;
    player1.lines = 5;
    player2.lines = 40;
    draw_two_player_panel();
    const std::vector<std::string> expected = {
        "├──────────┤", "│░░ Wins ░░│", "│░ 2 ░░ 1 ░│", "│░░░░░░░░░░│", "├──────────┤",
        "│░░ Level ░│", "│ 03 ░░ 12 │", "│░░░░░░░░░░│", "├──────────┤", "│░░ Lines ░│",
        "│ 05 ░░ 40 │", "│░░░░░░░░░░│", "├──────────┤",
    };
    ScreenModel& s = shown();
    for (int row = 0; row < 13; ++row)
        EXPECT_EQ(s.text(22, row, 12), expected[row]) << "row " << row;
    // Rows 13..19, below the last box, keep only the side borders.
    for (int row = 13; row < 20; ++row)
        EXPECT_EQ(s.text(22, row, 12), "│          │") << "row " << row;
    EXPECT_EQ(s.cell(22, 0).bg, 4);
    EXPECT_EQ(s.cell(26, 1).fg, 7) << "white on blue labels";
    EXPECT_EQ(s.cell(26, 1).bg, 4);
    // Column 22 at row 15 is the left border below the boxes, drawn in blue foreground.
    EXPECT_EQ(s.cell(22, 15).fg, 4);
}

// update_panel for player 2 without a redraw writes only that player's numbers in the right half.
// Player 1's score of 1 never appears.
TEST_F(TwoPlayerPanel, UpdateRedrawsOnlyThatPlayersNumbers)
{
    use_two_players();
    player1.score = 1;
    player2.score = 2;
    player2.level = 4;
    player2.lines = 9;
    update_panel(2, false);
    ScreenModel& s = shown();
    EXPECT_EQ(s.text(22, 2, 12), "        2   ");
    EXPECT_EQ(s.text(22, 6, 12), "        04  ");
    EXPECT_EQ(s.text(22, 10, 12), "        09  ");
}

using MatchResult = PanelTest;

// Winner 0 is a draw. Otherwise the winner's field says YOU WIN! and the other YOU LOSE. The boxes
// are at columns 5 and 39 on rows 2..4, with magenta text.
TEST_F(MatchResult, BoxOnEachFieldSaysWhoWon)
{
    struct Case {
        int winner;
        const char* left;
        const char* right;
    };
    for (Case c : {Case{0, "  DRAW  ", "  DRAW  "}, Case{1, "YOU WIN!", "YOU LOSE"},
                   Case{2, "YOU LOSE", "YOU WIN!"}}) {
        SCOPED_TRACE(testing::Message() << "winner " << c.winner);
        restart();
        use_two_players();
        show_match_result(c.winner);
        ScreenModel& s = shown();
        for (int left : {5, 39}) {
            EXPECT_EQ(s.text(left, 2, 12), "┌──────────┐");
            EXPECT_EQ(s.text(left, 4, 12), "└──────────┘");
        }
        EXPECT_EQ(s.text(5, 3, 12), std::string("│ ") + c.left + " │");
        EXPECT_EQ(s.text(39, 3, 12), std::string("│ ") + c.right + " │");
        EXPECT_EQ(s.cell(7, 3).fg, 5);
    }
}

using PlayerTag = PanelTest;

// No game is needed. With arguments 2, 3 and 5, the bracket runs from row 5 to row 10 in column 4,
// "2P" starts in column 3 on row 7, and row 11 is left untouched.
TEST_F(PlayerTag, BracketWithDigitAndP)
{
    current_game = nullptr;
    draw_player_tag(2, 3, 5);
    ScreenModel& s = shown();
    EXPECT_EQ(s.text(3, 5, 2), " ┌");
    EXPECT_EQ(s.text(3, 6, 2), " │");
    EXPECT_EQ(s.text(3, 7, 2), "2P");
    EXPECT_EQ(s.text(3, 8, 2), " │");
    EXPECT_EQ(s.text(3, 9, 2), " │");
    EXPECT_EQ(s.text(3, 10, 2), " └");
    EXPECT_EQ(s.text(3, 11, 2), "  ");
}

using GameScreen = PanelTest;

TEST_F(GameScreen, PausedSingleScreenShowsPanelsAndPauseText)
{
    drawing.bg_dot = DOT_CHAR;
    set_highscores({50000});
    game.state = GAME_PAUSED;
    // Every row of player 1's field is filled with the value the comment calls red; the pause dots
    // must hide it.
    player1.rows.fill(0x09249249);  // every cell red, hidden by the pause
    draw_single_screen();
    show_pause_screen(nullptr);
    ScreenModel& s = shown();
    EXPECT_EQ(s.text(0, 0, 12), "┌────────┤" + std::string(BAR) + " ");
    EXPECT_EQ(s.text(11, 3, 20), " ·  -- PAUSE --  ·  ");
    EXPECT_EQ(s.text(11, 10, 20), " ·   ·   ·   ·   ·  ");
    EXPECT_EQ(s.cell(31, 10).glyph, BAR);
    EXPECT_EQ(s.text(35, 1, 10), "Top Scores");
    // No piece counted yet, so the sum is 0000.
    EXPECT_EQ(s.text(35, 19, 8), "Sum 0000");
}

TEST_F(GameScreen, TwoPlayerScreenDrawsBothFieldsAndThePanel)
{
    drawing.bg_dot = DOT_CHAR;
    use_two_players();
    set_menu_mode(0);
    terminal.margin = static_cast<int8_t>(compute_margin());  // 12 on 80 columns
    draw_two_player_screen();
    ScreenModel& s = shown();
    EXPECT_EQ(s.text(34, 1, 12), "│░░ Wins ░░│");
    // Columns 11 and 68 are the outer lines at margin - 1 and margin + 56. The other four are the
    // borders of the two fields, all checked on row 10.
    for (int column : {11, 12, 33, 46, 67, 68})
        EXPECT_EQ(s.cell(column, 10).glyph, BAR) << "column " << column;
}

namespace {

// A glyph that reads as text: a letter, digit or sign, not a frame or shade.
bool is_text(const ScreenCell& cell)
{
    // A single-byte glyph other than space counts as text. Frame, shade and dot glyphs are
    // multi-byte in UTF-8 and are skipped.
    return cell.glyph.size() == 1 && cell.glyph != " ";
}

}  // namespace

// Every level's colour behind the panel text, in both screen heights: no
// label, number or piece letter in the colour of its own background.
TEST_F(SinglePanel, EveryLevelKeepsPanelTextOffItsBackgroundColour)
{
    // Twelve levels in both screen heights. With bg_dot set to a space, dots do not count as text.
    for (bool tall : {false, true}) {
        for (int level = 0; level < 12; ++level) {
            SCOPED_TRACE(testing::Message() << "level " << level << (tall ? ", tall" : ""));
            restart();
            if (tall)
                use_tall_screen();
            player1.level = static_cast<int8_t>(level);
            set_default_blocks();
            drawing.bg_dot = ' ';
            draw_single_screen();
            ScreenModel& s = shown();
            int texts = 0;
            for (int row = 0; row < 25; ++row) {
                for (int column = 0; column < 80; ++column) {
                    const ScreenCell& cell = s.cell(column, row);
                    if (!is_text(cell))
                        continue;
                    ++texts;
                    // A cell in the default foreground passes even on a default background,
                    // because the terminal chooses both.
                    EXPECT_TRUE(cell.fg != cell.bg || cell.fg == DEFAULT_COLOUR)
                        << "'" << cell.glyph << "' at " << column << "," << row << ": " << cell.fg;
                }
            }
            // At least 40 text cells, so a drawing that wrote nothing cannot pass.
            EXPECT_GE(texts, 40) << "labels, numbers and statistics drawn";
        }
    }
}

// Plain blue is too dark on a dark background; on a light one it stays.
TEST_F(SinglePanel, PlayfieldBorderIsBoldOnADarkBackground)
{
    // The field borders at columns 10 and 31 are blue (4) on both backgrounds, bold only on the
    // dark one.
    for (bool light : {false, true}) {
        SCOPED_TRACE(light ? "light background" : "dark background");
        restart();
        set_term_flag(TERM_LIGHT_BG, light);
        set_default_blocks();
        drawing.bg_dot = ' ';
        draw_single_screen();
        ScreenModel& s = shown();
        for (int row = 0; row < 20; ++row) {
            for (int column : {10, 31}) {
                const ScreenCell& border = s.cell(column, row);
                EXPECT_EQ(border.glyph, BAR) << column << "," << row;
                EXPECT_EQ(border.fg, 4);
                EXPECT_EQ(border.bold, !light);
            }
        }
    }
}
