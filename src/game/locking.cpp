// Locking a piece into the playfield, removing full rows, and the score,
// lines, level and fall speed that follow from them.

#include "game/rules.h"

#include <algorithm>

namespace {

constexpr std::array<int32_t, 4> LINE_POINTS = {40, 100, 300, 1200};   // by rows cleared at once
constexpr int LINES_PER_LEVEL = 10;
constexpr int LEVEL_ZERO_DELAY = 799;   // ms
constexpr int LEVEL_NINE_DELAY = 100;   // ms
constexpr int LEVEL_TEN_DELAY = 83;     // ms
constexpr int LAST_FASTER_LEVEL = 29;

// Moves the shape up in its box until its top box row holds cells.
void normalise(Piece& piece)
{
    while ((piece.shape & BOX_ROW_MASK) == 0) {
        piece.shape >>= BOX_ROW_BITS;
        piece.y++;
    }
}

FieldRow coloured_cells(int bits, int x, int colour)
{
    FieldRow cells = 0;
    for (int j = 0; j < 4; j++)
        if (bits >> j & 1)
            cells |= static_cast<FieldRow>(colour) << (CELL_BITS * (x + j));
    return cells;
}

bool row_full(FieldRow row)
{
    for (int c = 0; c < FIELD_WIDTH; c++)
        if (row_cell(row, c) == 0)
            return false;
    return true;
}

// Writes the piece into the field row by row, consuming its shape, and lists
// the rows it fills.
FullRows write_piece(Player& player)
{
    Piece& piece = player.piece;
    FullRows full_rows{};
    int count = 0;
    for (int row = piece.y; piece.shape != 0; row++) {
        player.rows[row] |= coloured_cells(piece.shape & BOX_ROW_MASK, piece.x, piece.colour);
        if (row_full(player.rows[row]))
            full_rows[count++] = static_cast<uint8_t>(row + 1);
        piece.shape >>= BOX_ROW_BITS;
    }
    return full_rows;
}

bool listed_full(const FullRows& full_rows, int row)
{
    for (uint8_t entry : full_rows)
        if (entry == row + 1)
            return true;
    return false;
}

bool reaches_next_level(const Player& player, int done, int n)
{
    if (player.level == player.start_level)
        return done >= LINES_PER_LEVEL * (player.start_level + 1) || done >= 10 * LINES_PER_LEVEL;
    return done / LINES_PER_LEVEL != (done - n) / LINES_PER_LEVEL;
}

int fall_delay_for(int level, int previous)
{
    if (level < 0 || level > LAST_FASTER_LEVEL)
        return previous;
    if (level == 0)
        return LEVEL_ZERO_DELAY;
    if (level <= 8)
        return previous - 83;
    if (level == 9)
        return LEVEL_NINE_DELAY;
    if (level == 10)
        return LEVEL_TEN_DELAY;
    if (level <= 19)
        return previous - 5 - level % 2;
    return previous - 2;
}

}  // namespace

void reset_game_globals()
{
    current_game = nullptr;
    random_state = 1;
}

LockReport settle_piece(Player& player)
{
    Piece& piece = player.piece;
    if (piece.shape == 0)
        return LockReport{};
    LockReport report{};
    report.locked = true;
    report.settled = PlacedCells{piece.shape, piece.x, piece.y};
    normalise(piece);
    if (piece.y < 0) {
        // Locked out above the top: nothing is written, the negative row ends the game.
        piece.shape = 0;
        report.locked_out = true;
        return report;
    }
    report.full_rows = write_piece(player);
    int level_before = player.level;
    if (report.full_rows[0] != 0)
        remove_rows(player, report.full_rows);
    report.level_changed = player.level != level_before;
    return report;
}

int full_row_count(const FullRows& rows)
{
    return static_cast<int>(std::count_if(rows.begin(), rows.end(), [](uint8_t entry) { return entry != 0; }));
}

void remove_rows(Player& player, const FullRows& rows)
{
    // Count first, so that a B-type target reached by this lock is known at once.
    count_lines(player, full_row_count(rows));
    int to = FIELD_HEIGHT - 1;
    for (int from = FIELD_HEIGHT - 1; from >= 0; from--)
        if (!listed_full(rows, from))
            player.rows[to--] = player.rows[from];
    while (to >= 0)
        player.rows[to--] = 0;
}

void count_lines(Player& player, int n)
{
    if (!is_two_player_game())
        player.score += (player.level + 1) * LINE_POINTS[n - 1];
    int done;
    if (current_game->flags & GAME_B_TYPE) {
        player.lines -= n;
        done = player.line_target - player.lines;
        if (player.lines <= 0) {
            // Target reached: the negative row ends the game as a success.
            player.lines = 0;
            player.piece.y = -1;
        }
    } else {
        player.lines += n;
        done = player.lines;
    }
    if (reaches_next_level(player, done, n))
        level_up(player);
}

void level_up(Player& player)
{
    player.level++;
    player.fall_delay = static_cast<int16_t>(fall_delay_for(player.level, player.fall_delay));
}

void reset_player(Player& player)
{
    player.piece.shape = 0;
    player.piece.y = 0;
    player.rows.fill(0);
    if (player.garbage_height != 0)
        make_garbage(player, player.garbage_height);
    if (!is_two_player_game()) {
        player.score = 0;
        current_game->piece_counts.fill(0);
    }
    player.level = -1;
    do
        level_up(player);
    while (player.level < player.start_level);
    player.lines = (current_game->flags & GAME_B_TYPE) ? player.line_target : 0;
    player.blocked_left_at = 0;
    player.blocked_right_at = 0;
}
