/*
 * Tests piece turning: the four-shape cycles of T, J and L, the O and unrecognised shapes that
 * stay put, the handedness that picks the column of a vertical I, S or Z, and the walls, floor and
 * settled cells that refuse a turn. Each test places a shape with the fixture's place, calls
 * rotate_piece, try_shape or handle_game_key on the fixture's player, then reads the fixture's
 * piece back. covered_cells turns a shape into field coordinates, so turns that also move the
 * piece's x can be compared by the cells they cover.
 */
#include "game/single_game.h"

#include "game_fixture.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

using Cells = std::vector<std::pair<int, int>>;   // (column, row), sorted

// Bit n of the 16-bit shape is the cell at column x + n % 4, row y + n / 4; for 0x0270 at (3, 5)
// that gives (3, 6), (4, 6), (5, 6) and (4, 7). The result is sorted by column, then row.
Cells covered_cells(const Piece& piece)
{
    Cells cells;
    for (int bit = 0; bit < 16; bit++)
        if (piece.shape >> bit & 1)
            cells.emplace_back(piece.x + bit % 4, piece.y + bit / 4);
    std::sort(cells.begin(), cells.end());
    return cells;
}

// Sorts an expected list written in any order so it compares equal to a covered_cells result.
Cells sorted(Cells cells)
{
    std::sort(cells.begin(), cells.end());
    return cells;
}

using Rotation = GameTest;

TEST_F(Rotation, TJAndLCycleInPlaceInBothDirections)
{
    const std::vector<std::vector<Shape>> cycles = {
        {0x0270, 0x0232, 0x0072, 0x0262},   // T, clockwise order
        {0x0470, 0x0322, 0x0071, 0x0226},   // J
        {0x0170, 0x0223, 0x0074, 0x0622},   // L
    };
    for (const auto& cycle : cycles) {
        // From each shape of a cycle, clockwise gives the next, anticlockwise returns to it, a
        // second anticlockwise gives the one before, and the position never changes.
        for (int i = 0; i < 4; i++) {
            place(cycle[i], 3, 5);
            rotate_piece(player, true);
            EXPECT_EQ(piece.shape, cycle[(i + 1) % 4]) << std::hex << cycle[i] << " clockwise";
            rotate_piece(player, false);
            EXPECT_EQ(piece.shape, cycle[i]);
            rotate_piece(player, false);
            EXPECT_EQ(piece.shape, cycle[(i + 3) % 4]) << std::hex << cycle[i] << " anticlockwise";
            EXPECT_EQ(piece.x, 3);
            EXPECT_EQ(piece.y, 5);
        }
    }
}

TEST_F(Rotation, OAndUnknownShapesNeverTurn)
{
    for (Shape shape : {0x0066, 0x0033, 0x0001}) {
        place(shape, 3, 5);
        rotate_piece(player, true);
        rotate_piece(player, false);
        EXPECT_EQ(piece.shape, shape);
        EXPECT_EQ(piece.x, 3);
    }
}

TEST_F(Rotation, ISAndZStandInTheColumnOfTheHandedness)
{
    struct Case {
        Shape horizontal;
        bool left_handed;
        Cells vertical_cells;   // from a horizontal piece at (3, 5)
    };
    const std::vector<Case> cases = {
        // I: the column x + 1 + h
        {0x0F00, false, {{5, 5}, {5, 6}, {5, 7}, {5, 8}}},
        {0x0F00, true, {{4, 5}, {4, 6}, {4, 7}, {4, 8}}},
        // S: (x + h, y), (x + h, y + 1), (x + h + 1, y + 1), (x + h + 1, y + 2)
        {0x0360, false, {{4, 5}, {4, 6}, {5, 6}, {5, 7}}},
        {0x0360, true, {{3, 5}, {3, 6}, {4, 6}, {4, 7}}},
        // Z: (x + h + 1, y), (x + h, y + 1), (x + h + 1, y + 1), (x + h, y + 2)
        {0x0630, false, {{5, 5}, {4, 6}, {5, 6}, {4, 7}}},
        {0x0630, true, {{4, 5}, {3, 6}, {4, 6}, {3, 7}}},
    };
    for (const Case& c : cases) {
        for (bool clockwise : {true, false}) {
            player.rotation = c.left_handed ? ROTATE_LEFT_HANDED : 0;
            place(c.horizontal, 3, 5);
            Cells horizontal_cells = covered_cells(piece);
            rotate_piece(player, clockwise);
            EXPECT_EQ(covered_cells(piece), sorted(c.vertical_cells))
                << std::hex << c.horizontal << (c.left_handed ? " left" : " right") << "-handed";
            rotate_piece(player, clockwise);
            EXPECT_EQ(piece.shape, c.horizontal);
            EXPECT_EQ(covered_cells(piece), horizontal_cells);
        }
    }
}

TEST_F(Rotation, VerticalIAtTheWalls)
{
    struct Case {
        int column;   // of the vertical I's cells
        bool left_handed;
        bool turns;
    };
    const std::vector<Case> cases = {
        {0, false, false}, {0, true, false}, {1, false, false}, {1, true, true},
        {8, false, true},  {8, true, false}, {9, false, false}, {9, true, false},
        {4, false, true},  {4, true, true},
    };
    for (const Case& c : cases) {
        player.rotation = c.left_handed ? ROTATE_LEFT_HANDED | ROTATE_CLOCKWISE : ROTATE_CLOCKWISE;
        place(0x2222, c.column - 1, 5);
        rotate_piece(player, true);
        EXPECT_EQ(piece.shape, c.turns ? 0x0F00 : 0x2222)
            << "column " << c.column << (c.left_handed ? ", left" : ", right") << "-handed";
        EXPECT_EQ(piece.x, c.column - 1 - (c.turns && !c.left_handed ? 1 : 0));
    }
}

TEST_F(Rotation, SettledCellBlocksATurnThatWouldFitOneColumnAside)
{
    place(0x0270, 3, 5);   // XXX / .X. in rows 6 and 7
    // Turned in place, 0x0232 covers (4, 5), (3, 6), (4, 6) and (4, 7), so this cell at (4, 5)
    // blocks it while the same shape at x = 4 would fit: a refused turn is not retried one column
    // aside. The anticlockwise 0x0262 needs (4, 5) as well.
    player.rows[5] = field_row("....1.....");
    ASSERT_TRUE(fits(0x0232, 4, 5, player.rows));
    rotate_piece(player, true);
    rotate_piece(player, false);
    EXPECT_EQ(piece.shape, 0x0270);
    EXPECT_EQ(piece.x, 3);
    // try_shape returns 0 and leaves the piece unchanged when the shape does not fit, and sets the
    // shape and returns it when it does.
    EXPECT_EQ(try_shape(player, 0x0232), 0);
    player.rows[5] = 0;
    EXPECT_EQ(try_shape(player, 0x0232), 0x0232);
    EXPECT_EQ(piece.shape, 0x0232);
}

TEST_F(Rotation, CellsAboveTheTopNeverBlock)
{
    place(0x0270, 3, -1);   // the new top cell would be in row -1
    rotate_piece(player, true);
    EXPECT_EQ(piece.shape, 0x0232);
    place(0x2222, 3, -3);
    rotate_piece(player, true);
    EXPECT_EQ(piece.shape, 0x0F00);   // lies in row -1: above the field, allowed
}

TEST_F(Rotation, FloorRefusesATurn)
{
    place(0x0F00, 3, 17);   // horizontal I in row 19
    rotate_piece(player, true);
    EXPECT_EQ(piece.shape, 0x0F00);
    place(0x0072, 3, 18);   // .X. / XXX in rows 18 and 19; turned it would need row 20
    rotate_piece(player, true);
    EXPECT_EQ(piece.shape, 0x0072);
    place(0x0270, 3, 17);   // XXX / .X. in rows 18 and 19; turned it needs rows 17 to 19
    rotate_piece(player, true);
    EXPECT_EQ(piece.shape, 0x0232);
}

TEST_F(Rotation, RotateKeyOnAJAtSpawnFollowsTheDirectionSetting)
{
    struct Case {
        uint8_t rotation;
        Shape shape;
    };
    // Rotation values with bit 0 set make the up key turn the spawned J clockwise to 0x0322; even
    // values turn it anticlockwise to 0x0226.
    for (const Case& c : {Case{3, 0x0322}, Case{2, 0x0226}, Case{1, 0x0322}, Case{0, 0x0226}}) {
        player.rotation = c.rotation;
        init_piece(piece, PIECE_J);
        ASSERT_TRUE(step_down(player, false));
        ASSERT_TRUE(step_down(player, false));
        EXPECT_EQ(handle_game_key(KEY_UP, 0), 1);
        EXPECT_EQ(piece.shape, c.shape) << "rotation " << int(c.rotation);
    }
}

}  // namespace
