// The randomizer, a player's default options and the rows of random garbage
// a game starts with.

#include "game/rules.h"

namespace {

constexpr std::array<int, 6> GARBAGE_ROWS = {0, 3, 5, 8, 10, 12};   // by garbage height
constexpr int DEFAULT_LINE_TARGET = 25;
constexpr uint8_t DEFAULT_ROTATION = ROTATE_CLOCKWISE | ROTATE_LEFT_HANDED;
constexpr int COLOURS = 7;

// A run of cells that starts under a cell of another colour takes that
// colour; otherwise it gets a new one.
int run_colour(int above, int colour)
{
    if (above != 0 && above != colour)
        return above;
    return random_colour_except(colour);
}

// Fills row r with random cells, never all ten, and returns the colour that
// carries on to the next row.
int fill_garbage_row(FieldRows& rows, int r, int colour)
{
    int count = 0;
    for (int c = 0; c < FIELD_WIDTH; c++) {
        if (random_below(2) == 0)
            continue;
        if (++count == FIELD_WIDTH)
            break;
        if (c > 0 && row_cell(rows[r], c - 1) == 0)
            colour = run_colour(row_cell(rows[r - 1], c), colour);
        rows[r] |= static_cast<FieldRow>(colour) << (CELL_BITS * c);
    }
    return colour;
}

}  // namespace

void seed_random(uint32_t seed)
{
    random_state = seed;
}

int random_below(int n)
{
    // A 32-bit linear congruential generator; its high bits are the random ones.
    random_state = random_state * 1103515245u + 12345u;
    int64_t r = (random_state >> 16) & 0x7FFF;
    return static_cast<int>(r * n / 32768);
}

int random_colour_except(int colour)
{
    int r = random_below(COLOURS) + 1;
    if (r == colour)
        return random_below(COLOURS) + 1;
    return r;
}

void default_player_options(Player& player)
{
    player.start_level = 0;
    player.garbage_height = 0;
    player.line_target = DEFAULT_LINE_TARGET;
    player.rotation = DEFAULT_ROTATION;
    player.score = 0;
}

void make_garbage(Player& player, int height)
{
    int colour = random_below(COLOURS) + 1;
    const Player& first = current_game->players[0];
    if (&player == &current_game->players[1] && player.garbage_height == first.garbage_height) {
        // Both players of a match start with the same garbage when their heights agree.
        player.rows = first.rows;
        return;
    }
    for (int r = FIELD_HEIGHT - GARBAGE_ROWS[height]; r < FIELD_HEIGHT; r++)
        colour = fill_garbage_row(player.rows, r, colour);
}
