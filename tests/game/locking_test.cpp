/*
 * Tests what follows a piece's lock: lock_piece and settle_piece writing its colour into the field
 * and removing full rows, count_lines adding points, lines and levels, level_up's fall delays, and
 * reset_player's new-game state. Shapes are 16-bit masks read as a 4x4 box whose lowest four bits
 * are the box's top row, bit c lying in column x + c; O_SHAPE 0x0066 at x 4, y 18 thus covers
 * columns 5 and 6 of rows 18 and 19. FullRows lists each removed row as its index plus one, with 0
 * for an unused entry. The B-type tests take piece.y of -1 as the game having ended.
 */
#include "game_fixture.h"

#include <vector>

namespace {

constexpr Shape I_FLAT = 0x0F00;
constexpr Shape I_UPRIGHT = 0x2222;
constexpr Shape T_DOWN = 0x0270;
constexpr Shape O_SHAPE = 0x0066;

using Lock = GameTest;
using Scoring = GameTest;
using Levels = GameTest;
using FallDelay = GameTest;
using ResetPlayer = GameTest;

TEST_F(Lock, WritesTheColourIntoTheCoveredCellsAndConsumesTheShape)
{
    place(O_SHAPE, 4, 18, 4);
    FullRows full_rows = lock_piece(player);
    EXPECT_EQ(row_text(player.rows[17]), "..........");
    EXPECT_EQ(row_text(player.rows[18]), ".....44...");
    EXPECT_EQ(row_text(player.rows[19]), ".....44...");
    EXPECT_EQ(piece.shape, 0);
    EXPECT_EQ(piece.y, 18);
    // No row was filled, so every entry is 0 and lines and score stay unchanged.
    EXPECT_EQ(full_rows, (std::array<uint8_t, 4>{0, 0, 0, 0}));
    EXPECT_EQ(player.lines, 0);
    EXPECT_EQ(player.score, 0);
}

TEST_F(Lock, AboveTheTopWritesNothingAndEndsTheGame)
{
    // Nibble 1 of 0x0270 is row y + 1 = -1, above the field, so the lock writes nothing.
    place(T_DOWN, 3, -2);   // the stem in row 0, the top row above the field
    FullRows full_rows = lock_piece(player);
    EXPECT_EQ(piece.shape, 0);
    EXPECT_LT(piece.y, 0);
    EXPECT_EQ(full_rows, (std::array<uint8_t, 4>{0, 0, 0, 0}));
    for (int r = 0; r < FIELD_HEIGHT; r++)
        EXPECT_EQ(player.rows[r], 0u) << "row " << r;

    place(T_DOWN, 3, -1);   // its top row is row 0: this one locks
    lock_piece(player);
    EXPECT_EQ(piece.y, 0);
    EXPECT_EQ(row_text(player.rows[0]), "...333....");
    EXPECT_EQ(row_text(player.rows[1]), "....3.....");
}

// Rows 17 and 19 fill once column 0 is covered; row 18 keeps its gap.
TEST_F(Lock, TwoFullRowsWithARowBetweenAreBothRemoved)
{
    set_bottom_rows({
        ".5........",
        ".222222222",
        ".2.2222222",
        ".222222222",
    });
    place(I_UPRIGHT, -1, 16, 1);
    FullRows full_rows = lock_piece(player);
    // Rows 17 and 19, each stored plus one.
    EXPECT_EQ(full_rows, (std::array<uint8_t, 4>{18, 20, 0, 0}));
    EXPECT_EQ(row_text(player.rows[17]), "..........");
    EXPECT_EQ(row_text(player.rows[18]), "15........");   // down by two rows
    EXPECT_EQ(row_text(player.rows[19]), "12.2222222");   // down by one row
    EXPECT_EQ(player.lines, 2);
    // Two rows at level 0 score 100.
    EXPECT_EQ(player.score, 100);
}

TEST_F(Lock, BTypeTargetReachedByALockEndsTheGame)
{
    game.flags = GAME_B_TYPE;
    player.line_target = 25;
    reset_player(player);
    player.lines = 1;
    set_bottom_rows({"111111...."});
    // One cleared row takes the count from 1 to 0, which reaches the target.
    place(I_FLAT, 6, 17, 1);   // fills columns 6..9 of row 19
    lock_piece(player);
    EXPECT_EQ(player.lines, 0);
    EXPECT_EQ(piece.y, -1);
    EXPECT_EQ(player.rows[19], 0u);
}

// Settling reports what the lock did; the screen is left to the caller.
TEST_F(Lock, SettleReportsTheFilledRowsAndWritesNothing)
{
    // A fresh fixture has no piece, so nothing locks.
    EXPECT_FALSE(settle_piece(player).locked) << "no piece";

    set_bottom_rows({".222222222", "..22222222"});
    place(I_UPRIGHT, -1, 16, 1);   // column 0, rows 16..19
    // Empties the captured output so the last check sees only what settle_piece wrote.
    fake_take_output();
    LockReport lock = settle_piece(player);
    EXPECT_TRUE(lock.locked);
    EXPECT_FALSE(lock.locked_out);
    EXPECT_FALSE(lock.level_changed);
    EXPECT_EQ(lock.settled.shape, I_UPRIGHT);
    EXPECT_EQ(lock.settled.x, -1);
    EXPECT_EQ(lock.settled.y, 16);
    // Only row 18 is full, stored as 19; it is gone and the rows above moved down.
    EXPECT_EQ(lock.full_rows, (FullRows{19, 0, 0, 0}));
    EXPECT_EQ(row_text(player.rows[19]), "1.22222222");
    EXPECT_EQ(row_text(player.rows[18]), "1.........");
    EXPECT_EQ(player.score, 40);

    place(T_DOWN, 3, -2);
    lock = settle_piece(player);
    EXPECT_TRUE(lock.locked_out);
    EXPECT_EQ(lock.full_rows, (FullRows{0, 0, 0, 0}));
    EXPECT_EQ(fake_take_output(), "");
}

TEST_F(Scoring, PointsGrowWithRowsAtOnceAndTheLevelBeforeTheLock)
{
    struct Case {
        int level;
        int lines_before;
        int rows;
        int32_t points;
        int level_after;
    };
    // Points are 40, 100, 300 or 1200 for one to four rows, times level + 1: level 9 with three
    // rows gives 300 × 10 = 3000, level 27 with four gives 1200 × 28 = 33600.
    const std::vector<Case> cases = {
        {0, 0, 1, 40, 0},   {0, 0, 2, 100, 0},     {0, 0, 3, 300, 0}, {0, 0, 4, 1200, 0},
        {9, 0, 3, 3000, 9}, {27, 0, 4, 33600, 27},
        {0, 8, 4, 1200, 1},   // this lock raises the level; it scores at the old one
    };
    for (const Case& c : cases) {
        player.start_level = static_cast<int8_t>(c.level);
        player.level = static_cast<int8_t>(c.level);
        player.lines = static_cast<int16_t>(c.lines_before);
        // A large start score shows the points are added to it, not stored in it.
        player.score = 1000000;
        count_lines(player, c.rows);
        EXPECT_EQ(player.score - 1000000, c.points) << "level " << c.level << ", " << c.rows << " rows";
        EXPECT_EQ(player.level, c.level_after);
    }
}

TEST_F(Scoring, TwoPlayerGameKeepsTheWinCount)
{
    game.flags = GAME_TWO_PLAYERS;
    player.score = 2;
    // Four rows add to lines but leave the score at 2, the value the test name calls the win
    // count.
    count_lines(player, 4);
    EXPECT_EQ(player.score, 2);
    EXPECT_EQ(player.lines, 4);
}

TEST_F(Levels, FirstLevelUpDependsOnTheStartLevel)
{
    struct Case {
        int start_level;
        std::vector<int> level_up_at;   // the first three line counts that raise the level
    };
    // In these cases the first rise comes at 10 × (start level + 1) lines, then every ten lines.
    const std::vector<Case> cases = {
        {0, {10, 20, 30}},
        {5, {60, 70, 80}},
        {9, {100, 110, 120}},
    };
    for (const Case& c : cases) {
        set_level(c.start_level);
        std::vector<int> level_up_at;
        // The 200-line cap ends the loop if the level never rises three times.
        while (level_up_at.size() < 3 && player.lines < 200) {
            int level = player.level;
            count_lines(player, 1);
            if (player.level != level)
                level_up_at.push_back(player.lines);
        }
        EXPECT_EQ(level_up_at, c.level_up_at) << "start level " << c.start_level;
        EXPECT_EQ(player.level, c.start_level + 3);
    }
}

TEST_F(Levels, AtMostOneLevelPerLockWhenSeveralRowsCrossATen)
{
    std::vector<int> levels;
    for (int i = 0; i < 6; i++) {
        count_lines(player, 4);
        levels.push_back(player.level);
    }
    // lines 4, 8, 12, 16, 20, 24
    EXPECT_EQ(levels, (std::vector<int>{0, 0, 1, 1, 2, 2}));
}

TEST_F(Levels, BTypeCountsDownAndRisesWithTheLinesDone)
{
    game.flags = GAME_B_TYPE;
    player.line_target = 25;
    // In B type, lines starts at the target and counts down.
    reset_player(player);
    EXPECT_EQ(player.lines, 25);
    for (int i = 0; i < 6; i++)
        count_lines(player, 4);
    EXPECT_EQ(player.lines, 1);
    EXPECT_EQ(player.level, 2);   // at 12 and at 20 lines done
    EXPECT_EQ(piece.y, 0);
    // Two rows against one left stop at 0 rather than going below, and end the game.
    count_lines(player, 2);
    EXPECT_EQ(player.lines, 0);
    EXPECT_EQ(piece.y, -1);

    // A target of 0 ends the game with the first counted row.
    player.line_target = 0;
    reset_player(player);
    count_lines(player, 1);
    EXPECT_EQ(player.lines, 0);
    EXPECT_EQ(piece.y, -1);
}

TEST_F(FallDelay, EveryLevelFromZeroToThirty)
{
    // Levels 0 to 8 fall 83 ms a level from 799 to 135; 9 drops to 100, then the steps shrink
    // until 29 and 30 both give 13.
    const std::vector<int> expected = {799, 716, 633, 550, 467, 384, 301, 218, 135, 100, 83,
                                       77,  72,  66,  61,  55,  50,  44,  39,  33,  31,  29,
                                       27,  25,  23,  21,  19,  17,  15,  13,  13};
    std::vector<int> delays = {player.fall_delay};
    for (int level = 1; level <= 30; level++) {
        level_up(player);
        delays.push_back(player.fall_delay);
    }
    EXPECT_EQ(delays, expected);
    EXPECT_EQ(player.level, 30);
}

TEST_F(FallDelay, ResetReachesTheStartLevelsDelay)
{
    // set_level reaches the delay of the start level both upwards and back down, because
    // reset_player sets it from the start level.
    set_level(9);
    EXPECT_EQ(player.level, 9);
    EXPECT_EQ(player.fall_delay, 100);
    set_level(0);
    EXPECT_EQ(player.level, 0);
    EXPECT_EQ(player.fall_delay, 799);
}

TEST_F(ResetPlayer, PreparesANewGame)
{
    player.score = 5000;
    player.lines = 40;
    player.blocked_left_at = 77;
    game.piece_counts = {1, 2, 3, 4, 5, 6, 7};
    place(T_DOWN, 3, -2);
    player.rows[19] = field_row("1111......");
    // In B type the reset starts lines at the target of 30, not at 0.
    game.flags = GAME_B_TYPE;
    player.line_target = 30;
    reset_player(player);
    EXPECT_EQ(player.score, 0);
    EXPECT_EQ(player.lines, 30);
    EXPECT_EQ(player.blocked_left_at, 0);
    EXPECT_EQ(game.piece_counts, (std::array<uint8_t, PIECE_TYPES>{}));
    EXPECT_EQ(piece.shape, 0);
    EXPECT_EQ(piece.y, 0);
    EXPECT_EQ(player.rows, FieldRows{});
}

TEST_F(ResetPlayer, TwoPlayerGameKeepsTheWinsAndStartsWithGarbage)
{
    game.flags = GAME_TWO_PLAYERS;
    Player& second = game.players[1];
    default_player_options(second);
    second.score = 2;
    // Height 2 fills rows 15..19, so rows 0..14 stay empty while the score of 2 survives the
    // reset.
    second.garbage_height = 2;
    reset_player(second);
    EXPECT_EQ(second.score, 2);
    for (int r = 0; r < 15; r++)
        EXPECT_EQ(second.rows[r], 0u) << "row " << r;
    FieldRow garbage = 0;
    for (int r = 15; r < FIELD_HEIGHT; r++)
        garbage |= second.rows[r];
    EXPECT_NE(garbage, 0u);
}

}  // namespace
