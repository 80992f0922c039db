#include "game_fixture.h"

#include "drawing/drawing.h"
#include "clock/clock.h"
#include "support/screen_model.h"
#include "terminal/terminal.h"

#include <cctype>
#include <string>
#include <vector>

namespace {

constexpr Shape I_FLAT = 0x0F00;
constexpr Shape I_UPRIGHT = 0x2222;
constexpr Shape T_DOWN = 0x0270;   // XXX / .X.
constexpr Shape O_SHAPE = 0x0066;
constexpr Shape J_UPRIGHT = 0x0322;   // .X / .X / XX

using Fits = GameTest;
using Shifts = GameTest;
using Resting = GameTest;
using StepDown = GameTest;
using DropRows = GameTest;
using EntryPosition = GameTest;
using MoveReports = GameTest;

TEST_F(Fits, WallsAndFloor)
{
    struct Case {
        Shape shape;
        int x, y;
        bool fits;
    };
    const std::vector<Case> cases = {
        {I_UPRIGHT, -1, 5, true},  {I_UPRIGHT, -2, 5, false}, {I_UPRIGHT, 8, 5, true},
        {I_UPRIGHT, 9, 5, false},  {I_FLAT, 0, 5, true},      {I_FLAT, -1, 5, false},
        {I_FLAT, 6, 5, true},      {I_FLAT, 7, 5, false},     {T_DOWN, 0, 5, true},
        {T_DOWN, -1, 5, false},    {T_DOWN, 7, 5, true},      {T_DOWN, 8, 5, false},
        {O_SHAPE, -1, 5, true},    {O_SHAPE, -2, 5, false},   {O_SHAPE, 7, 5, true},
        {O_SHAPE, 8, 5, false},    {J_UPRIGHT, 8, 5, true},   {J_UPRIGHT, 9, 5, false},
        // The lowest box row may reach row 19 but not row 20.
        {T_DOWN, 3, 17, true},     {T_DOWN, 3, 18, false},    {I_UPRIGHT, 3, 16, true},
        {I_UPRIGHT, 3, 17, false}, {I_FLAT, 3, 17, true},     {I_FLAT, 3, 18, false},
        // Rows above the top never refuse.
        {I_UPRIGHT, 3, -3, true},  {T_DOWN, 3, -2, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fits(c.shape, c.x, c.y, player.rows), c.fits)
            << "shape " << std::hex << c.shape << std::dec << " at " << c.x << "," << c.y;
}

TEST_F(Fits, SettledCellsBlockOnlyWhereThePieceHasCells)
{
    set_bottom_rows({"....1.....", ".........."});
    EXPECT_FALSE(fits(T_DOWN, 3, 17, player.rows));   // the T's top row covers (4, 18)
    EXPECT_TRUE(fits(T_DOWN, 3, 15, player.rows));    // its stem stands on (4, 18)
    EXPECT_TRUE(fits(T_DOWN, 4, 16, player.rows));    // an empty box cell lies on it
    EXPECT_FALSE(fits(I_UPRIGHT, 3, 15, player.rows));
}

TEST_F(Shifts, PieceReachesEachWallAndStops)
{
    struct Case {
        Shape shape;
        int leftmost_x, rightmost_x;
    };
    const std::vector<Case> cases = {
        {I_UPRIGHT, -1, 8}, {I_FLAT, 0, 6}, {T_DOWN, 0, 7}, {O_SHAPE, -1, 7}, {J_UPRIGHT, 0, 8},
    };
    for (const Case& c : cases) {
        place(c.shape, 3, 5);
        for (int i = 0; i < 10; i++)
            shift_left(player);
        EXPECT_EQ(piece.x, c.leftmost_x) << std::hex << c.shape;
        EXPECT_EQ(can_shift_left(piece, player.rows), 0) << std::hex << c.shape;
        for (int i = 0; i < 12; i++)
            shift_right(player);
        EXPECT_EQ(piece.x, c.rightmost_x) << std::hex << c.shape;
        EXPECT_EQ(can_shift_right(piece, player.rows), 0) << std::hex << c.shape;
    }
}

TEST_F(Shifts, MaskHoldsTheNewEdgeCellsOfTheVisibleRows)
{
    struct Case {
        Shape shape;
        int y;
        bool right;
        Shape mask;
    };
    const std::vector<Case> cases = {
        {T_DOWN, 0, true, 0x0024},    // XXX / .X. -> ..X / .X.
        {T_DOWN, 0, false, 0x0021},   // X.. / .X.
        {T_DOWN, -2, true, 0x0002},   // only the stem is in the field
        {I_UPRIGHT, -2, false, 0x0022},
        {I_FLAT, 0, true, 0x0008},
        {O_SHAPE, -1, false, 0x0002},
    };
    for (const Case& c : cases) {
        place(c.shape, 3, c.y);
        Shape mask = c.right ? can_shift_right(piece, player.rows) : can_shift_left(piece, player.rows);
        EXPECT_EQ(mask, c.mask) << std::hex << c.shape << (c.right ? " right" : " left");
    }
}

TEST_F(Shifts, SettledCellBesideAnEdgeCellRefuses)
{
    place(T_DOWN, 3, 5);   // cells (3..5, 6) and (4, 7)
    player.rows[7] = field_row("......1...");   // below the right wing's neighbour: no obstacle
    EXPECT_NE(can_shift_right(piece, player.rows), 0);
    player.rows[6] = field_row("......1...");
    shift_right(player);
    EXPECT_EQ(piece.x, 3);
    player.rows[7] = field_row("...1......");   // beside the stem on the left
    shift_left(player);
    EXPECT_EQ(piece.x, 3);
    EXPECT_EQ(player.blocked_left_at, 0);   // slow levels remember nothing
}

// The rules change the piece and report the cells a move covers and leaves;
// drawing them is left to the caller.
TEST_F(MoveReports, EachMoveReportsItsCellsAndWritesNothing)
{
    auto expect_cells = [](const PlacedCells& cells, Shape shape, int x, int y, const char* what) {
        EXPECT_EQ(cells.shape, shape) << what << std::hex << " shape " << cells.shape;
        EXPECT_EQ(cells.x, x) << what;
        EXPECT_EQ(cells.y, y) << what;
    };
    place(T_DOWN, 3, 5);   // cells (3..5, 6) and (4, 7)
    fake_take_output();

    PieceChange left = move_sideways(player, -1, time_stamp(0));
    ASSERT_TRUE(left.moved);
    EXPECT_EQ(left.dx, -1);
    EXPECT_EQ(left.before.x, 3);
    EXPECT_EQ(piece.x, 2);
    expect_cells(left.added, 0x0021, 2, 6, "left, new cells (2, 6) (3, 7): ");
    expect_cells(left.removed, 0x0240, 3, 5, "left, old cells (5, 6) (4, 7): ");

    Fall fall = fall_one_row(player, false, time_stamp(0));
    ASSERT_TRUE(fall.down.moved);
    EXPECT_FALSE(fall.side.moved);
    EXPECT_EQ(piece.y, 6);
    expect_cells(fall.down.added, 0x0250, 2, 6, "fall, lowest cells: ");
    expect_cells(fall.down.removed, 0x0070, 2, 5, "fall, top cells: ");

    PieceChange turn = turn_piece(player, true);
    ASSERT_TRUE(turn.moved);
    EXPECT_EQ(piece.shape, 0x0232);
    expect_cells(turn.added, 0x0002, 2, 6, "turn, new cell: ");
    expect_cells(turn.removed, 0x0040, 2, 6, "turn, old cell: ");

    EXPECT_EQ(fake_take_output(), "");
}

TEST_F(Resting, OnTheFloorAndOnSettledCells)
{
    struct Case {
        Shape shape;
        int y;
        int cell_c, cell_r;   // one settled cell, or -1
        bool resting;
    };
    const std::vector<Case> cases = {
        {T_DOWN, 17, -1, -1, true},   // stem in row 19
        {T_DOWN, 16, -1, -1, false},
        {T_DOWN, 16, 4, 19, true},    // under the stem
        {T_DOWN, 16, 3, 18, true},    // under a wing
        {T_DOWN, 16, 3, 19, false},   // a row too low for the wing
        {I_UPRIGHT, 16, -1, -1, true},
        {I_FLAT, 16, 6, 19, true},
        {I_UPRIGHT, -3, 4, 1, true},  // mostly above the top, resting on row 1
        {I_UPRIGHT, -4, 4, 1, false},
    };
    for (const Case& c : cases) {
        player.rows.fill(0);
        if (c.cell_c >= 0)
            player.rows[c.cell_r] = static_cast<FieldRow>(1) << (3 * c.cell_c);
        place(c.shape, 3, c.y);
        EXPECT_EQ(is_resting(piece, player), c.resting)
            << std::hex << c.shape << std::dec << " at y " << c.y << ", cell " << c.cell_c << "," << c.cell_r;
    }
}

TEST_F(StepDown, FallsToTheFloorAndScoresOnlySoftDropRows)
{
    place(T_DOWN, 3, -3);
    int steps = 0;
    while (step_down(player, false))
        steps++;
    EXPECT_EQ(steps, 20);
    EXPECT_EQ(piece.y, 17);
    EXPECT_EQ(player.score, 0);

    place(T_DOWN, 3, 10);
    EXPECT_EQ(step_down(player, true), 1);
    EXPECT_EQ(step_down(player, true), 1);
    EXPECT_EQ(player.score, 2);
}

TEST_F(StepDown, TwoPlayerGameScoresNoDropPoints)
{
    game.flags = GAME_TWO_PLAYERS;
    place(T_DOWN, 3, 10);
    EXPECT_EQ(step_down(player, true), 1);
    drop_rows(player, true, 5);
    EXPECT_EQ(player.score, 0);
}

TEST_F(DropRows, StopsOnTheStackAndScoresEachRow)
{
    set_bottom_rows({"....1.....", "....1....."});
    place(T_DOWN, 3, 0);
    drop_rows(player, true, 5);
    EXPECT_EQ(piece.y, 5);
    EXPECT_EQ(player.score, 5);
    drop_rows(player, true, 19);
    EXPECT_EQ(piece.y, 15);   // the stem rests on (4, 18)
    EXPECT_EQ(player.score, 15);
    drop_rows(player, true, 19);
    EXPECT_EQ(player.score, 15);
}

TEST_F(EntryPosition, OnlyAfterEnteringUnmovedAndUnturned)
{
    for (int type = 0; type < PIECE_TYPES; type++) {
        init_piece(piece, type);
        EXPECT_FALSE(at_entry_position(piece)) << type;
        ASSERT_TRUE(step_down(player, false));
        ASSERT_TRUE(step_down(player, false));
        EXPECT_TRUE(at_entry_position(piece)) << type;
        shift_left(player);
        EXPECT_FALSE(at_entry_position(piece)) << type;
    }
    init_piece(piece, PIECE_T);
    step_down(player, false);
    step_down(player, false);
    rotate_piece(player, true);
    EXPECT_FALSE(at_entry_position(piece));
    init_piece(piece, PIECE_T);
    for (int i = 0; i < 3; i++)
        step_down(player, false);
    EXPECT_FALSE(at_entry_position(piece));
}

TEST_F(EntryPosition, PiecesEnterInTheirSpawnPlaceAndTheGamesColourWhateverTheAppearance)
{
    drawing.piece_colours = {7, 6, 5, 4, 3, 2, 1};
    struct Case {
        int type;
        int x, y;
        Shape shape;
    };
    const std::vector<Case> cases = {
        {PIECE_I, 3, -2, 0x0F00}, {PIECE_J, 3, -1, 0x0470}, {PIECE_L, 3, -1, 0x0170},
        {PIECE_O, 3, 0, 0x0066},  {PIECE_S, 3, -1, 0x0360}, {PIECE_T, 3, -1, 0x0270},
        {PIECE_Z, 3, -1, 0x0630},
    };
    for (const Case& c : cases) {
        init_piece(piece, c.type);
        step_down(player, false);
        step_down(player, false);
        EXPECT_EQ(piece.shape, c.shape);
        EXPECT_EQ(piece.x, c.x);
        EXPECT_EQ(piece.y, c.y) << c.type;
        EXPECT_EQ(piece.colour, PIECE_COLOURS[c.type]);
    }
}

// A T at (3, 0) whose left move is blocked by a cell beside its top row;
// after one row of fall the way is free.
class BufferedMoveCase : public GameTest {
protected:
    void block_left_then_fall(int level, int ms_before_fall, bool scoring)
    {
        set_level(level);
        player.rows[1] = field_row("..1.......");
        place(T_DOWN, 3, 0);
        shift_left(player);
        ASSERT_EQ(piece.x, 3);
        fake_advance(ms_before_fall);
        ASSERT_EQ(step_down(player, scoring), 1);
    }
};

TEST_F(BufferedMoveCase, RefusedMoveIsMadeAfterTheFallOnlyOnFastLevelsWithinTheWindow)
{
    struct Case {
        int level;
        int ms_before_fall;
        bool scoring;
        int x_after;
    };
    const std::vector<Case> cases = {
        {8, 20, false, 2},    // 135 ms per row: a window of 31 ms
        {8, 31, false, 2},
        {8, 32, false, 3},
        {8, 50, false, 3},
        {8, 20, true, 3},     // a soft-drop row forgets it
        {7, 20, false, 3},    // 218 ms per row: never remembered
        {20, 130, false, 2},  // 31 ms per row: a window of 135 ms
    };
    for (const Case& c : cases) {
        block_left_then_fall(c.level, c.ms_before_fall, c.scoring);
        EXPECT_EQ(piece.x, c.x_after) << "level " << c.level << ", " << c.ms_before_fall << " ms"
                                      << (c.scoring ? ", soft drop" : "");
        EXPECT_EQ(player.blocked_left_at, 0);
        EXPECT_EQ(player.blocked_right_at, 0);
    }
}

TEST_F(BufferedMoveCase, RightMoveIsRememberedAndALeftMoveCancelsIt)
{
    set_level(8);
    player.rows[1] = field_row("......1...");
    place(T_DOWN, 3, 0);
    shift_right(player);
    EXPECT_NE(player.blocked_right_at, 0);
    EXPECT_EQ(player.blocked_left_at, 0);
    fake_advance(10);
    step_down(player, false);
    EXPECT_EQ(piece.x, 4);

    player.rows[2] = field_row(".......1..");
    shift_right(player);
    player.rows[2] |= field_row("...1......");
    shift_left(player);   // the later refusal replaces the earlier one
    EXPECT_EQ(player.blocked_right_at, 0);
    player.rows[2] = 0;
    step_down(player, false);
    EXPECT_EQ(piece.x, 3);
}

// The default ASCII terminal, 80 columns, dots in empty cells: every move
// draws through the tracked cursor from wherever the last step left it.
class MoveDrawing : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        drawing.bg_dot = DOT_CHAR;
    }
    std::string output_of_step()
    {
        flush_output();
        return fake_take_output();
    }
    // Cells written: in ASCII mode every byte outside an escape sequence is
    // one half of a cell.
    static int cells_written(const std::string& bytes)
    {
        int n = 0;
        for (size_t i = 0; i < bytes.size(); i++) {
            if (bytes[i] != '\033') {
                n++;
                continue;
            }
            i += 2;
            while (i < bytes.size() && !isalpha(static_cast<unsigned char>(bytes[i])))
                i++;
        }
        return n / 2;
    }
    // The field as a full redraw from a fresh terminal shows it.
    static ScreenModel fresh_field()
    {
        reset_terminal();
        draw_field(1, FIELD_HEIGHT - 1);
        ScreenModel screen(80, 25);
        screen.feed(fake_take_output());
        return screen;
    }
    static void expect_same_field(const ScreenModel& shown, const ScreenModel& expected, const char* after)
    {
        constexpr int FIRST_COLUMN = 11;   // of the one-player field
        for (int r = 0; r < FIELD_HEIGHT; r++) {
            for (int col = FIRST_COLUMN; col < FIRST_COLUMN + 2 * FIELD_WIDTH; col++) {
                const ScreenCell& a = shown.cell(col, r);
                const ScreenCell& b = expected.cell(col, r);
                EXPECT_TRUE(a.glyph == b.glyph && a.fg == b.fg && a.bg == b.bg && a.bold == b.bold &&
                            a.reverse == b.reverse)
                    << "after " << after << ": column " << col << ", row " << r << " shows '" << a.glyph
                    << "', a full redraw '" << b.glyph << "'";
            }
        }
    }
    struct Step {
        const char* name;
        void (*move)(Player&);
        int cells;   // written by the move
    };
    // Each move must write the given number of cells and leave the field as
    // a full redraw shows it.
    void run_steps(const std::vector<Step>& steps)
    {
        ScreenModel screen = fresh_field();
        for (const Step& step : steps) {
            step.move(player);
            std::string bytes = output_of_step();
            EXPECT_EQ(cells_written(bytes), step.cells) << step.name;
            screen.feed(bytes);
            ScreenModel expected = fresh_field();
            expect_same_field(screen, expected, step.name);
            // The redraw moved the tracked cursor; the incremental screen follows it.
            screen.cursor_x = terminal.cursor_x;
            screen.cursor_y = terminal.cursor_y;
        }
    }
};

TEST_F(MoveDrawing, ShiftLeftOfATWritesTwoNewCellsAndErasesTwo)
{
    place(T_DOWN, 3, 0, 3);
    fake_take_output();
    shift_left(player);
    std::string expected = std::string("\033[15C\033[1B")   // to the new leftmost cell of row 1
                           + "\033[43m\033[1;33m"            // yellow, falling look
                           + "##" + "\033[2D\033[1B" + "\033[2C" + "##"
                           + "\033[2D\033[2A"                // back to the old box
                           + "\033[m" + "\033[m\033[0;34m"   // empty cells, blue dots
                           + "\033[2C"                        // box row 0 is empty
                           + "\033[2D\033[1B" + "\033[2C\033[2C" + ". "
                           + "\033[6D\033[1B" + "\033[2C" + "  ";
    std::string bytes = output_of_step();
    EXPECT_EQ(bytes.size(), 94u);
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(cells_written(bytes), 4);
}

TEST_F(MoveDrawing, MovesWriteOnlyTheCellsThatChange)
{
    set_bottom_rows({"1234567..."});
    place(T_DOWN, 3, 0, 3);
    run_steps({
        {"shift left", [](Player& p) { shift_left(p); }, 4},
        {"shift right", [](Player& p) { shift_right(p); }, 4},
        {"step down", [](Player& p) { step_down(p, false); }, 6},
        {"turn", [](Player& p) { rotate_piece(p, true); }, 2},
        {"step down turned", [](Player& p) { step_down(p, false); }, 4},
        {"turn back", [](Player& p) { rotate_piece(p, false); }, 2},
        {"drop 3 rows", [](Player& p) { drop_rows(p, false, 3); }, 8},   // the whole piece and the old cells
        {"drop 1 row", [](Player& p) { drop_rows(p, false, 1); }, 7},    // one old cell stays covered
        {"drop to the stack", [](Player& p) { drop_rows(p, false, 19); }, 8},
    });
}

TEST_F(MoveDrawing, TurnsThatChangeTheColumnAndMovesAtTheWall)
{
    player.rotation = ROTATE_CLOCKWISE;   // right-handed: vertical pieces one column further right
    place(0x0360, 3, 5, 2);
    run_steps({
        {"S up", [](Player& p) { rotate_piece(p, true); }, 4},
        {"S flat", [](Player& p) { rotate_piece(p, true); }, 4},
    });
    place(I_FLAT, 3, 5, 1);
    run_steps({
        {"I up", [](Player& p) { rotate_piece(p, true); }, 6},
        {"I left", [](Player& p) { shift_left(p); }, 8},
        {"I at the wall", [](Player& p) { for (int i = 0; i < 4; i++) shift_left(p); }, 32},
        {"I refused", [](Player& p) { shift_left(p); }, 0},
        {"I flat refused", [](Player& p) { rotate_piece(p, false); }, 0},
    });
}

}  // namespace
