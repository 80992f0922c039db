/*
 * Checks how a player's field, falling and settled pieces, preview, frame, outer lines, drop
 * indicator and garbage meter become terminal output. Some tests compare the exact byte stream of
 * ANSI cursor-movement and SGR sequences. Others feed the output into a ScreenModel and compare
 * cells. Drawing is buffered in terminal.output, and flushed() pushes it to the fake terminal and
 * takes what arrived. restart_output puts the cursor back at the top-left with nothing pending,
 * while keeping the flags, height and layout a case has set.
 */
#include "drawing/drawing.h"
#include "support/screen_model.h"
#include "support/test_fixture.h"

#include <string>
#include <vector>

namespace {

// Shape bitmaps for a T and an O. The expected output in the tests shows which cells they occupy.
constexpr Shape SHAPE_T = 0x0270;
constexpr Shape SHAPE_O = 0x0066;

// Flushes first, so the result holds everything drawn rather than only what had already gone out.
std::string flushed()
{
    flush_output();
    return fake_take_output();
}

// A running one-player game with an empty field, drawn in colour with
// line-drawing glyphs and background dots.
class Playfield : public BlokfallTest {
protected:
    Game game{};

    void SetUp() override
    {
        BlokfallTest::SetUp();
        current_game = &game;
        game.state = GAME_RUNNING;
        terminal.flags = 0;
        terminal.content_bottom = 0;  // no title while a game runs
        // Background dots on, so empty cells show a · every four columns.
        drawing.bg_dot = DOT_CHAR;
    }

    Player& player(int number) { return game.players[number - 1]; }

    // Replaces the player's current piece. x and y are field cells, and colour is stored as the
    // piece's colour byte.
    void place(int number, Shape shape, int x, int y, int colour)
    {
        player(number).piece = Piece{shape, static_cast<int8_t>(x), static_cast<int8_t>(y),
                                     static_cast<uint8_t>(colour)};
    }

    // Starts the next drawing at the top-left corner with nothing pending.
    void restart_output()
    {
        // Saved and restored around reset_terminal so a case keeps the style, height and layout it
        // set.
        uint16_t flags = terminal.flags;
        uint8_t lines = terminal.screen_lines;
        ScreenLayout layout = terminal.layout;
        reset_terminal();
        terminal.content_bottom = 0;
        terminal.flags = flags;
        terminal.screen_lines = lines;
        terminal.layout = layout;
        // Discards the output captured so far, including anything the reset wrote.
        fake_take_output();
    }
};

}  // namespace

// set_cell_colour writes the style switch for a colour and picks the two characters a cell half is
// drawn with. These are the shaded pair by default, or a bracket pair per colour with TERM_ZK.
// Colour 0 is an empty cell: with dots it switches to blue (0;34), and with a space background
// only a reset is written. Mono with TERM_ZK writes nothing.
TEST_F(Playfield, CellColoursPerStyle)
{
    struct Case {
        uint16_t flags;
        int colour;
        DrawChar dot;
        const char* bytes;
        DrawChar left, right;
    };
    // DRAWING_FLAG marks the two block characters as line-drawing glyphs rather than plain
    // letters.
    constexpr DrawChar SHADE = DRAWING_FLAG | 'a';
    constexpr DrawChar LIGHT = DRAWING_FLAG | 'h';
    const Case cases[] = {
        {0, 1, DOT_CHAR, "\033[41m\033[1;31m", SHADE, LIGHT},
        {TERM_MONO, 1, DOT_CHAR, "\033[m\033[7m", SHADE, LIGHT},
        {TERM_MONO | TERM_ZK, 5, DOT_CHAR, "", '(', ')'},
        {TERM_ZK, 4, DOT_CHAR, "\033[1;34m", '[', ']'},
        {TERM_ZK_BG, 7, DOT_CHAR, "\033[47m\033[1;37m", '{', '}'},
        {TERM_ZK, 1, DOT_CHAR, "\033[1;31m", '<', '>'},
        {0, 0, DOT_CHAR, "\033[m\033[m\033[0;34m", SHADE, LIGHT},
        {0, 0, ' ', "\033[m", SHADE, LIGHT},
        {TERM_MONO, 0, DOT_CHAR, "\033[m", SHADE, LIGHT},
        {TERM_ZK, 0, DOT_CHAR, "\033[m\033[0;34m", SHADE, LIGHT},
    };
    // reset_drawing runs before each case, so no colour remembered from the previous case
    // suppresses or adds a switch.
    for (const Case& c : cases) {
        reset_drawing();
        terminal.flags = c.flags;
        drawing.bg_dot = c.dot;
        set_cell_colour(c.colour);
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << " colour " << c.colour);
        EXPECT_EQ(flushed(), c.bytes);
        EXPECT_EQ(drawing.block_chars[0], c.left);
        EXPECT_EQ(drawing.block_chars[1], c.right);
    }
}

// A colour of 11 or more draws colour c % 10 with both halves shaded, so 11 gives ▒▒ in colour 1
// while 1 gives ▒░. TERM_BLOCK_BG makes the right half a reverse-video space. TERM_ASCII uses ##
// for 11 and "# " for 1.
TEST_F(Playfield, FallingAndLandedLooks)
{
    struct Case {
        uint16_t flags;
        int colour;
        const char* glyphs;
        bool reverse;
        int bg;
    };
    const Case cases[] = {
        {0, 11, "▒▒", false, 1},
        {0, 1, "▒░", false, 1},
        {TERM_BLOCK_BG, 11, "▒ ", true, DEFAULT_COLOUR},
        {TERM_BLOCK_BG, 1, "▒ ", true, DEFAULT_COLOUR},
        {TERM_ZK, 14, "[]", false, DEFAULT_COLOUR},
        {TERM_ZK, 4, "[]", false, DEFAULT_COLOUR},
        {TERM_ASCII, 11, "##", false, 1},
        {TERM_ASCII, 1, "# ", false, 1},
    };
    for (const Case& c : cases) {
        reset_drawing();
        restart_output();
        terminal.flags = c.flags;
        ScreenModel screen(4, 1);
        // A one-cell pattern at 0,0, two screen columns wide.
        draw_pattern(0x0001, c.colour, 0, 0);
        screen.feed(flushed());
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << " colour " << c.colour);
        EXPECT_EQ(screen.text(0, 0, 2), c.glyphs);
        EXPECT_EQ(screen.cell(0, 0).fg, c.colour % 10);
        EXPECT_EQ(screen.cell(1, 0).reverse, c.reverse);
        EXPECT_EQ(screen.cell(1, 0).bg, c.bg);
    }
}

// Clear cells are skipped with a cursor move right (CSI n C), and each row's output stops at its
// last set cell. The cursor then returns with CSI n D and goes down with CSI 1 B for the next row.
TEST_F(Playfield, PatternSkipsClearCellsAndEndsRowsAtTheLastCell)
{
    move_to(2, 1);
    flushed();
    draw_pattern(SHAPE_T, 13, 2, 1);
    EXPECT_EQ(flushed(), "\033[43m\033[1;33m"
                         "\033[2C"
                         "\033[2D\033[1B▒▒▒▒▒▒"
                         "\033[6D\033[1B\033[2C▒▒");
}

// Empty-row dots sit every four columns from field column 1, or from column 2 for a left-handed
// player, and they are blue.
TEST_F(Playfield, EmptyRowDotsFollowHandedness)
{
    struct Case {
        bool left_handed;
        std::vector<int> dot_columns;
    };
    const Case cases[] = {
        {false, {1, 5, 9, 13, 17}},
        {true, {2, 6, 10, 14, 18}},
    };
    for (const Case& c : cases) {
        restart_output();
        player(1).rotation = c.left_handed ? ROTATE_LEFT_HANDED : 0;
        ScreenModel screen(40, 6);
        draw_row(1, 5);
        screen.feed(flushed());
        std::string expected;
        for (int column = 0; column < 20; ++column) {
            bool dot = std::find(c.dot_columns.begin(), c.dot_columns.end(), column)
                       != c.dot_columns.end();
            expected += dot ? "·" : " ";
        }
        EXPECT_EQ(screen.text(11, 5, 20), expected) << "left-handed " << c.left_handed;
        EXPECT_EQ(screen.cell(11 + c.dot_columns[0], 5).fg, 4);
    }
}

// Cells are 3 bits each, so rows[0] holds colour 1 in cells 0 and 1 and colour 4 in cell 9. The
// colour is switched once for the two red cells, once for the seven empty cells (14 columns of
// dots) and once for the last cell. The row starts at screen column 11.
TEST_F(Playfield, RowChangesColourOnlyBetweenDifferentCells)
{
    player(1).rows[0] = 1 | 1 << 3 | 4 << 27;  // "11.......4"
    draw_row(1, 0);
    EXPECT_EQ(flushed(), "\033[11C"
                         "\033[41m\033[1;31m▒░▒░"
                         "\033[m\033[m\033[0;34m ·   ·   ·   ·"
                         "\033[44m\033[1;34m▒░");
}

// The game gives a T its own colour; the appearance says how T pieces look,
// on the field and in the preview alike.
TEST_F(Playfield, AppearanceColoursThePiecesOfEachTypeAndTheirSettledCells)
{
    drawing.piece_colours[PIECE_T] = COLOUR_BLUE;
    place(1, SHAPE_T, 3, 0, PIECE_COLOURS[PIECE_T]);
    player(1).rows[19] = PIECE_COLOURS[PIECE_T] | PIECE_COLOURS[PIECE_I] << 3;
    ScreenModel screen(40, 20);
    draw_field(1, 19);
    Piece next{SHAPE_T, SPAWN_COLUMN, -3, PIECE_COLOURS[PIECE_T]};
    draw_next_piece(1, &next);
    screen.feed(fake_take_output());
    EXPECT_EQ(screen.cell(17, 0).fg, COLOUR_BLUE);
    EXPECT_EQ(screen.cell(11, 19).fg, COLOUR_BLUE);
    EXPECT_EQ(screen.cell(13, 19).fg, COLOUR_RED);   // an I, as it always looks
    EXPECT_EQ(drawing.previews[0].colour, PIECE_COLOURS[PIECE_T]);
}

// At y = -2 only the T's lowest row is inside the field, and it is drawn at row 0. At y = -1 two
// rows show and row 2 stays empty.
TEST_F(Playfield, PieceAboveTheTopDrawsOnlyItsVisibleRows)
{
    place(1, SHAPE_T, 3, -2, 3);
    draw_piece(1, SHAPE_T, 3, -2, DRAW_FALLING);
    EXPECT_EQ(flushed(), "\033[17C\033[43m\033[1;33m\033[2C▒▒");

    ScreenModel screen(40, 3);
    restart_output();
    draw_piece(1, SHAPE_T, 3, -1, DRAW_SETTLED);
    screen.feed(flushed());
    EXPECT_EQ(screen.text(17, 0, 6), "▒░▒░▒░");
    EXPECT_EQ(screen.text(17, 1, 6), "  ▒░  ");
    EXPECT_EQ(screen.text(17, 2, 6), "      ");
}

// The O at x = 4 fills screen columns 21..24. Erasing rewrites them as empty cells, and column 24
// is field column 13, where a dot belongs.
TEST_F(Playfield, ErasedPieceLeavesEmptyCellsWithDots)
{
    place(1, SHAPE_O, 4, 5, 4);
    ScreenModel screen(40, 8);
    draw_piece(1, SHAPE_O, 4, 5, DRAW_SETTLED);
    screen.feed(flushed());
    EXPECT_EQ(screen.text(21, 5, 4), "▒░▒░");

    draw_piece(1, SHAPE_O, 4, 5, DRAW_ERASE);
    std::string erase = flushed();
    EXPECT_EQ(erase, "\033[6D\033[1A\033[m\033[m\033[0;34m\033[2C   ·"
                     "\033[6D\033[1B\033[2C   ·");
    screen.feed(erase);
    EXPECT_EQ(screen.text(19, 5, 8), "     ·  ");
    EXPECT_EQ(screen.text(19, 6, 8), "     ·  ");
}

// Row 19 gets colour 2 in all cells, 3 bits apart. terminal.output is empty afterwards, so
// draw_field flushed everything itself.
TEST_F(Playfield, FieldIsDrawnBottomUpWithThePieceAndFlushedOnce)
{
    for (int c = 0; c < FIELD_WIDTH; ++c)
        player(1).rows[19] |= static_cast<FieldRow>(2) << (3 * c);
    place(1, SHAPE_T, 3, 0, 3);
    ScreenModel screen(40, 20);
    draw_field(1, 19);
    EXPECT_EQ(terminal.output, "");
    screen.feed(fake_take_output());
    EXPECT_EQ(screen.text(11, 19, 20), "▒░▒░▒░▒░▒░▒░▒░▒░▒░▒░");
    // The T at y = 0 shows on screen rows 1 and 2 in colour 3, starting at column 17.
    EXPECT_EQ(screen.text(11, 1, 20), " ·   ·▒▒▒▒▒▒ ·   ·  ");
    EXPECT_EQ(screen.text(11, 2, 20), " ·   ·  ▒▒   ·   ·  ");
    EXPECT_EQ(screen.cell(17, 1).fg, 3);
}

// draw_field with the case's second argument gives the reference output. finish_area on the field
// must write exactly that for a stopped state, and leave repaint_guard cleared.
TEST_F(Playfield, StoppedGameRepaintsTheFieldOnFinish)
{
    struct Case {
        int state;
        int top;
    };
    place(1, SHAPE_T, 3, 0, 3);
    player(1).rows[2] = 5;
    for (Case c : {Case{GAME_PAUSED, 19}, Case{GAME_READY, 3}, Case{GAME_ENDED, 3}}) {
        game.state = GAME_RUNNING;
        restart_output();
        draw_field(1, c.top);
        std::string field = fake_take_output();

        game.state = static_cast<uint8_t>(c.state);
        restart_output();
        finish_area(AREA_FIELD_1);
        EXPECT_EQ(fake_take_output(), field) << "state " << c.state;
        EXPECT_FALSE(drawing.repaint_guard);
    }
}

TEST_F(Playfield, RepaintWipesAMessageOverTheField)
{
    game.state = GAME_READY;
    ScreenModel screen(60, 20);
    // Field 2 starts at screen column 35, so offset 4 puts GAME at column 39.
    select_area(AREA_FIELD_2, 4, 1);
    put_string("GAME");
    screen.feed(terminal.output);
    EXPECT_EQ(screen.text(39, 1, 4), "GAME");
    terminal.output.clear();
    finish_area(AREA_FIELD_2);
    screen.feed(fake_take_output());
    EXPECT_EQ(screen.text(35, 1, 8), " ·   ·  ");
}

// For area -1, the screen, the preview and the panel, and for a field with no current game,
// finish_area only flushes what is pending.
TEST_F(Playfield, OtherAreasAndNoGameOnlyFlush)
{
    game.state = GAME_PAUSED;
    for (int area : {-1, int(AREA_SCREEN), int(AREA_PREVIEW_1), int(AREA_PANEL)}) {
        put_string("x");
        finish_area(area);
        EXPECT_EQ(fake_take_output(), "x") << area;
    }
    current_game = nullptr;
    put_string("y");
    finish_area(AREA_FIELD_1);
    EXPECT_EQ(fake_take_output(), "y");
}

// On 20 lines with ASCII and mono, each row gets a | at columns 10 and 31, with no bottom line.
// Drawing the frame also sets drop_style[0] back from 17 to 11 and leaves the cursor on row 19.
TEST_F(Playfield, FieldFrameOnTwentyLines)
{
    terminal.flags = TERM_ASCII | TERM_MONO;
    drawing.drop_style[0] = 17;
    draw_field_frame(1);
    std::string expected = "\033[10C";
    for (int row = 0; row < 20; ++row)
        expected += (row > 0 ? "\n\033[10C" : "") + std::string("|\033[20C|");
    expected += "\033[32D\033[1A\n";  // no room for a bottom line
    EXPECT_EQ(flushed(), expected);
    EXPECT_EQ(drawing.drop_style[0], 11);
    EXPECT_EQ(terminal.cursor_y, 19);
}

// On 25 lines the frame adds a box at columns 16..25 on rows 0..2, a joining line on row 3, and a
// star row along the bottom at row 24, with a bold box and blue side borders.
TEST_F(Playfield, FieldFrameOnTallScreens)
{
    set_screen_height(25);
    ScreenModel screen(60, 25);
    draw_field_frame(1);
    screen.feed(flushed());
    EXPECT_EQ(screen.text(16, 0, 10), "┌────────┐");
    EXPECT_EQ(screen.text(16, 1, 10), "│        │");
    EXPECT_EQ(screen.text(16, 2, 10), "│        │");
    EXPECT_EQ(screen.text(10, 3, 22), " _____|________|_____ ");
    for (int row = 4; row < 24; ++row)
        EXPECT_EQ(screen.text(10, row, 22), "│                    │") << row;
    EXPECT_EQ(screen.text(10, 24, 22), "└********************┘");
    EXPECT_TRUE(screen.cell(16, 0).bold);
    EXPECT_EQ(screen.cell(10, 4).fg, 4);
}

// The outer lines at margin - 1 and margin + 56 appear only when both fit. At margin 1, 59 columns
// are enough and 58 are not. They cover rows 0..19, or 4..23 on a tall screen.
TEST_F(Playfield, OuterLinesNeedRoomForBoth)
{
    game.flags = GAME_TWO_PLAYERS;
    set_layout_two_players(true);
    struct Case {
        int columns, margin;
        bool tall;
        bool drawn;
    };
    const Case cases[] = {
        {80, 12, false, true}, {80, 12, true, true}, {59, 1, false, true}, {58, 1, false, false},
    };
    for (const Case& c : cases) {
        restart_output();
        set_screen_width(c.columns);
        set_screen_height(c.tall ? 25 : 21);
        terminal.margin = static_cast<int8_t>(c.margin);
        ScreenModel screen(c.columns, 25);
        draw_outer_lines();
        screen.feed(flushed());
        int top = c.tall ? 4 : 0;
        SCOPED_TRACE(testing::Message() << c.columns << " columns, tall " << c.tall);
        for (int row = 0; row < 25; ++row) {
            bool line = c.drawn && row >= top && row < top + 20;
            EXPECT_EQ(screen.text(c.margin - 1, row, 1), line ? "│" : " ") << row;
            EXPECT_EQ(screen.text(c.margin + 56, row, 1), line ? "│" : " ") << row;
        }
    }
}

TEST_F(Playfield, NextPieceInThePreview)
{
    Piece next{SHAPE_T, 3, -3, 3};
    draw_next_piece(1, &next);
    // Player 1's preview is at column 1, row 15. Both 8-column rows are cleared first, then the
    // cursor goes back up to draw the piece, and it ends three rows down.
    EXPECT_EQ(fake_take_output(), "\033[1C\033[15B\033[m        \n\033[1C        "
                                  "\033[43m\033[1;33m\033[7D\033[1A▒▒▒▒▒▒"
                                  "\033[6D\033[1B\033[2C▒▒"
                                  "\033[6D\033[3B");
}

TEST_F(Playfield, PreviewCentresEachShape)
{
    struct Case {
        Shape shape;
        const char* first_row;
        const char* second_row;
    };
    // Shapes are centred in the 8-column box: the first fills it, the O has one blank cell on each
    // side, and the third starts one column in.
    const Case cases[] = {
        {0x0F00, "▒▒▒▒▒▒▒▒", "        "},
        {SHAPE_O, "  ▒▒▒▒  ", "  ▒▒▒▒  "},
        {0x0630, " ▒▒▒▒   ", "   ▒▒▒▒ "},
    };
    for (const Case& c : cases) {
        restart_output();
        ScreenModel screen(20, 20);
        Piece next{c.shape, 3, -3, 1};
        draw_next_piece(1, &next);
        screen.feed(fake_take_output());
        EXPECT_EQ(screen.text(1, 15, 8), c.first_row) << c.shape;
        EXPECT_EQ(screen.text(1, 16, 8), c.second_row) << c.shape;
    }
}

// In a match player 2's preview needs 76 columns, and at 75 nothing is written. At 76 it appears
// at column 57, and a null piece blanks the box.
TEST_F(Playfield, NarrowTwoPlayerScreenHasNoPreview)
{
    game.flags = GAME_TWO_PLAYERS;
    set_layout_two_players(true);
    Piece next{SHAPE_O, 3, -2, 4};
    set_screen_width(75);
    draw_next_piece(2, &next);
    EXPECT_EQ(fake_take_output(), "");

    set_screen_width(76);
    ScreenModel screen(76, 20);
    draw_next_piece(2, &next);
    screen.feed(fake_take_output());
    EXPECT_EQ(screen.text(57, 1, 8), "  ▒▒▒▒  ");

    draw_next_piece(2, nullptr);
    screen.feed(fake_take_output());
    EXPECT_EQ(screen.text(57, 1, 8), "        ");
}

using DropIndicator = Playfield;

// The indicator row sits under the field on row 20: stars, with = under the piece's occupied
// cells, so a T at x = 3 covers cells 3..5. Later calls rewrite only a short stretch around the
// run, and the last call writes nothing.
TEST_F(DropIndicator, TPieceAtColumnThree)
{
    set_screen_height(21);
    game.state = GAME_READY;
    place(1, SHAPE_T, 3, 0, 3);
    update_drop_indicator(1, 0);
    EXPECT_EQ(flushed(), "\033[11C\033[20B\033[m\033[0;34m******\033[m======\033[m\033[0;34m********");

    update_drop_indicator(1, -1);
    EXPECT_EQ(flushed(), "\033[16D\033[m\033[0;34m\033[m======\033[m\033[0;34m**");
    update_drop_indicator(1, 1);
    EXPECT_EQ(flushed(), "\033[6D\033[m\033[0;34m**\033[m======\033[m\033[0;34m");
    update_drop_indicator(1, 2);
    EXPECT_EQ(flushed(), "");
}

TEST_F(DropIndicator, WidthAndLeftEdgeOfEachShape)
{
    set_screen_height(25);
    struct Case {
        Shape shape;
        int x;
        const char* row;
    };
    // The = run follows the shape's occupied columns, not its bitmap box. At x = -1 the run still
    // starts at cell 0, and an empty shape gives only stars.
    const Case cases[] = {
        {0x0F00, 3, "******========******"},
        {0x2222, 4, "**********==********"},
        {SHAPE_O, 3, "********====********"},
        {0x0470, 0, "======**************"},
        {0x0360, 7, "**************======"},
        {0x0132, -1, "====****************"},
        {0, 5, "********************"},
    };
    for (const Case& c : cases) {
        restart_output();
        place(1, c.shape, c.x, 0, 1);
        ScreenModel screen(40, 25);
        update_drop_indicator(1, 0);
        screen.feed(flushed());
        EXPECT_EQ(screen.text(11, 24, 20), c.row) << c.shape;
    }
}

// With 20 or 24 lines there is no indicator row, so only the attribute reset reaches the output.
TEST_F(DropIndicator, NoRowOnTwentyAndTwentyFourLines)
{
    place(1, SHAPE_T, 3, 0, 3);
    for (int lines : {20, 24}) {
        set_screen_height(lines);
        update_drop_indicator(1, 0);
        reset_drop_indicator(1);
        EXPECT_EQ(flushed(), "\033[m") << lines;
    }
}

// In a running game the earlier x is flushed to the fake terminal, while the indicator itself
// stays buffered.
TEST_F(DropIndicator, RunningGameFlushesWhatCameBefore)
{
    set_screen_height(21);
    place(1, SHAPE_T, 3, 0, 3);
    put_string("x");
    update_drop_indicator(1, 0);
    EXPECT_EQ(fake_output(), "x");
    EXPECT_FALSE(terminal.output.empty());
}

// Resetting player 2 sets drop_style[1] back to 11 and redraws its 20 stars at column 35, row 20.
TEST_F(DropIndicator, ResetGoesBackToTheFrameStyle)
{
    set_screen_height(21);
    drawing.drop_style[1] = 17;
    reset_drop_indicator(2);
    EXPECT_EQ(drawing.drop_style[1], 11);
    EXPECT_EQ(flushed(), "\033[m\033[35C\033[20B\033[m\033[0;34m********************\033[m\033[m\033[0;34m");
}

using GarbageMeter = Playfield;

// Arrows fill the meter from row 19 up, one row per count, with the two-digit count on row 19 -
// count, stopping at row 13. For example, 3 gives arrows on rows 17..19 and a label on 16, and 12
// puts the label on 13. A non-zero count sets drop_style to 17, and the indicator's first star
// turns red.
TEST_F(GarbageMeter, ArrowsFromTheBottomAndTheCountAbove)
{
    game.flags = GAME_TWO_PLAYERS;
    set_layout_two_players(true);
    game.state = GAME_READY;
    set_screen_height(21);
    struct Case {
        int player;
        int count;
        int label_row;
        const char* label;
    };
    const Case cases[] = {
        {1, 12, 13, "12"}, {1, 7, 13, "07"}, {2, 3, 16, "03"}, {1, 1, 18, "01"}, {2, 0, 19, "  "},
    };
    for (const Case& c : cases) {
        restart_output();
        drawing.drop_style = {11, 11};
        ScreenModel screen(80, 21);
        draw_garbage_meter(c.player, c.count);
        screen.feed(fake_take_output());
        // The meter stands at column 23 for player 1 and 31 for player 2.
        int column = 22 + (c.player == 2 ? 9 : 1);
        SCOPED_TRACE(testing::Message() << "player " << c.player << " count " << c.count);
        for (int row = 13; row < 20; ++row) {
            std::string expected = row == c.label_row ? c.label : row > 19 - c.count ? "↑↑" : "  ";
            EXPECT_EQ(screen.text(column, row, 2), expected) << row;
        }
        if (c.count > 0) {
            EXPECT_EQ(screen.cell(column, 19).bg, 1);
        }
        int index = c.player - 1;
        EXPECT_EQ(drawing.drop_style[index], c.count > 0 ? 17 : 11);
        int first_star = field_column(c.player, 0);
        EXPECT_EQ(screen.cell(first_star, 20).fg, c.count > 0 ? 1 : DEFAULT_COLOUR);
    }
}
