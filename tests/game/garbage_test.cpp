/*
 * Tests the garbage that reset_player lays into a new field from garbage_height, the random
 * generator behind it (seed_random, random_below, random_colour_except) and
 * default_player_options, all on the fixture's first player. Because garbage is random, each
 * garbage test reseeds right before reset_player and checks its rules over many seeds, so every
 * failure names a seed that repeats it. The checks cover which rows stay empty for each height,
 * that no row is full, how colours run, and that two players of equal height start alike.
 */
#include "game/rules.h"

#include "game_fixture.h"

#include <set>
#include <vector>

namespace {

using Garbage = GameTest;
using Random = GameTest;
using PlayerOptions = GameTest;

// Counts the coloured cells of a row; row_cell gives 0 for an empty cell.
int cells_in(FieldRow row)
{
    int n = 0;
    for (int c = 0; c < FIELD_WIDTH; c++)
        n += row_cell(row, c) != 0;
    return n;
}

TEST_F(Garbage, HeightFiveFillsRowsEightToNineteenNeverAFullRow)
{
    int nine_cell_rows = 0;
    for (uint32_t seed = 1; seed <= 200; seed++) {
        seed_random(seed);
        player.garbage_height = 5;
        reset_player(player);
        for (int r = 0; r < 8; r++)
            ASSERT_EQ(player.rows[r], 0u) << "seed " << seed << ", row " << r;
        for (int r = 8; r < FIELD_HEIGHT; r++) {
            // At most nine of the ten cells, so no garbage row is ever full.
            ASSERT_LE(cells_in(player.rows[r]), 9) << "seed " << seed << ", row " << r;
            nine_cell_rows += cells_in(player.rows[r]) == 9;
        }
    }
    // Over 200 seeds some row must reach nine cells, so the cap is actually met, not just stayed
    // under.
    EXPECT_GT(nine_cell_rows, 0);
}

TEST_F(Garbage, EachHeightHasItsNumberOfRows)
{
    // Indexed by height, height 0 having no rows; for height 3, top = 20 - 8 = 12, so rows 0..11
    // must stay empty and row 12 is the highest that may hold garbage.
    const std::vector<int> rows_for_height = {0, 3, 5, 8, 10, 12};
    for (int height = 1; height <= 5; height++) {
        int top = FIELD_HEIGHT - rows_for_height[height];
        bool top_row_used = false;
        for (uint32_t seed = 1; seed <= 20; seed++) {
            seed_random(seed);
            player.garbage_height = static_cast<int8_t>(height);
            reset_player(player);
            for (int r = 0; r < top; r++)
                ASSERT_EQ(player.rows[r], 0u) << "height " << height << ", row " << r;
            // One seed may leave the top row empty, so it only has to be used by at least one of
            // the 20 seeds.
            top_row_used |= player.rows[top] != 0;
        }
        EXPECT_TRUE(top_row_used) << "height " << height;
    }
}

// Runs of adjacent cells keep one colour. A run that starts at column 0
// carries on the colour of the cell placed before it; a run starting further
// right under a cell of another colour than that takes the colour above.
TEST_F(Garbage, RunsKeepOneColourAndTakeTheColourAbove)
{
    int runs_under_other_colour = 0;
    for (uint32_t seed = 1; seed <= 100; seed++) {
        seed_random(seed);
        player.garbage_height = 5;
        reset_player(player);
        // Not reset per row, so at column 0 it still holds the last cell of the row above.
        int carried = 0;   // colour of the cell placed last, 0 before the first
        for (int r = 8; r < FIELD_HEIGHT; r++) {
            for (int c = 0; c < FIELD_WIDTH; c++) {
                int colour = row_cell(player.rows[r], c);
                if (colour == 0)
                    continue;
                bool run_start = c == 0 || row_cell(player.rows[r], c - 1) == 0;
                int above = row_cell(player.rows[r - 1], c);
                // Inside a run every cell repeats the colour of the cell just left of it.
                if (!run_start)
                    EXPECT_EQ(colour, carried) << "seed " << seed << " cell " << c << "," << r;
                else if (c == 0 && carried != 0)
                    EXPECT_EQ(colour, carried) << "seed " << seed << " row " << r;
                else if (c > 0 && above != 0 && above != carried) {
                    // Only a run starting right of column 0, under a coloured cell whose colour
                    // differs from the carried one, must take the colour above.
                    EXPECT_EQ(colour, above) << "seed " << seed << " cell " << c << "," << r;
                    runs_under_other_colour++;
                }
                carried = colour;
            }
        }
    }
    // Proves the take-the-colour-above case came up at least once in the 100 seeds.
    EXPECT_GT(runs_under_other_colour, 0);
}

TEST_F(Garbage, TwoPlayersWithEqualHeightsStartWithTheSameGarbage)
{
    game.flags = GAME_TWO_PLAYERS;
    Player& second = game.players[1];
    default_player_options(second);
    player.garbage_height = 3;
    second.garbage_height = 3;
    reset_player(player);
    reset_player(second);
    EXPECT_EQ(second.rows, player.rows);
    EXPECT_NE(player.rows, FieldRows{});

    // Height 2 gives five rows, 15..19, against eight for height 3, so the fields differ and row
    // 14 stays empty.
    second.garbage_height = 2;
    reset_player(player);
    reset_player(second);
    EXPECT_NE(second.rows, player.rows);
    EXPECT_EQ(second.rows[14], 0u);
    EXPECT_NE(second.rows, FieldRows{});
}

TEST_F(Random, BelowStaysInRangeAndReachesEveryValue)
{
    for (int n : {1, 2, 7, 10}) {
        std::set<int> seen;
        // With 2000 draws each value below n should turn up, which the size of the set checks.
        for (int i = 0; i < 2000; i++) {
            int r = random_below(n);
            ASSERT_GE(r, 0);
            ASSERT_LT(r, n);
            seen.insert(r);
        }
        EXPECT_EQ(static_cast<int>(seen.size()), n);
    }
}

TEST_F(Random, SameSeedSameSequence)
{
    auto draw = [] {
        std::vector<int> v;
        for (int i = 0; i < 20; i++)
            v.push_back(random_below(7));
        return v;
    };
    seed_random(1234);
    std::vector<int> first = draw();
    seed_random(1234);
    EXPECT_EQ(draw(), first);
    // A seed one apart must change at least one of the 20 draws.
    seed_random(1235);
    EXPECT_NE(draw(), first);
}

TEST_F(Random, ColourExceptRarelyGivesTheColourBack)
{
    std::vector<int> counts(8);
    for (int i = 0; i < 4900; i++) {
        int colour = random_colour_except(3);
        ASSERT_GE(colour, 1);
        ASSERT_LE(colour, 7);
        counts[colour]++;
    }
    // The same colour needs two draws of it: about 1 in 49, against 1 in 7 otherwise.
    EXPECT_LT(counts[3], 250);
    // Of 4900 draws about 100 land on 3 and about 800 on each other colour, so the bounds 250 and
    // 600 leave a wide margin.
    for (int colour : {1, 2, 4, 5, 6, 7})
        EXPECT_GT(counts[colour], 600) << colour;
}

TEST_F(PlayerOptions, DefaultsOfAPlayer)
{
    // Starting from Player{} with non-default options set shows each one is overwritten: start
    // level and garbage to 0, target 25, rotation 3, score 0.
    player = Player{};
    player.start_level = 7;
    player.garbage_height = 4;
    player.line_target = 3;
    player.rotation = 0;
    player.score = 99;
    default_player_options(player);
    EXPECT_EQ(player.start_level, 0);
    EXPECT_EQ(player.garbage_height, 0);
    EXPECT_EQ(player.line_target, 25);
    EXPECT_EQ(player.rotation, 3);
    EXPECT_EQ(player.score, 0);
}

}  // namespace
