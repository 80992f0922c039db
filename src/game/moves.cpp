// Pieces entering, the collision test and the moves by one column or row.
// Every move reports only the cells that change: the ones the piece newly
// covers and the ones it leaves.

#include "game/rules.h"

#include "clock/clock.h"

namespace {

constexpr Shape HORIZONTAL_I = 0x0F00;
constexpr Shape BOX_COLUMN_0 = 0x1111;
constexpr Shape BOX_COLUMN_2 = 0x4444;
constexpr int RIGHTMOST_BOX_X = 6;   // a box further right would put a cell past column 9

int box_row(Shape shape, int r)
{
    return (shape >> (BOX_ROW_BITS * r)) & BOX_ROW_MASK;
}

// Columns the box may stick out past the right wall: its empty columns on the right.
int right_margin(Shape shape)
{
    if (shape == HORIZONTAL_I)
        return 0;
    return (shape & BOX_COLUMN_2) ? 1 : 2;
}

int left_margin(Shape shape)
{
    return (shape & BOX_COLUMN_0) ? 0 : 1;
}

bool covers_occupied(int bits, int x, FieldRow row)
{
    for (int j = 0; j < 4; j++)
        if ((bits >> j & 1) && row_cell(row, x + j) != 0)
            return true;
    return false;
}

// The leftmost (or rightmost) cell of every box row.
Shape row_edges(Shape shape, bool rightmost)
{
    Shape edges = 0;
    for (int r = 0; r < 4; r++) {
        int bits = box_row(shape, r);
        if (bits == 0)
            continue;
        int edge = rightmost ? 8 : 1;
        while (!(bits & edge))
            edge = rightmost ? edge >> 1 : edge << 1;
        edges |= edge << (BOX_ROW_BITS * r);
    }
    return edges;
}

// The lowest (or topmost) cell of every box column.
Shape column_edges(Shape shape, bool lowest)
{
    Shape edges = 0;
    for (int j = 0; j < 4; j++) {
        for (int k = 0; k < 4; k++) {
            int r = lowest ? 3 - k : k;
            Shape bit = 1 << (BOX_ROW_BITS * r + j);
            if (shape & bit) {
                edges |= bit;
                break;
            }
        }
    }
    return edges;
}

int bit_column(int bits)
{
    int j = 0;
    while (!(bits >> j & 1))
        j++;
    return j;
}

// The first box row that holds cells and lies in the playfield; 4 if none.
int first_visible_row(const Piece& piece)
{
    int r = 0;
    while (r < 4 && (box_row(piece.shape, r) == 0 || piece.y + r < 0))
        r++;
    return r;
}

// The edge cells on the side of a move by dx, as a mask aligned to the first
// visible row, when every cell beside them is free; 0 otherwise.
Shape edge_cells_if_free(const Piece& piece, const FieldRows& rows, int dx)
{
    Shape edges = row_edges(piece.shape, dx > 0);
    int first = first_visible_row(piece);
    Shape mask = 0;
    for (int r = first; r < 4; r++) {
        int bits = box_row(edges, r);
        if (bits == 0)
            continue;
        if (row_cell(rows[piece.y + r], piece.x + bit_column(bits) + dx) != 0)
            return 0;
        mask |= bits << (BOX_ROW_BITS * (r - first));
    }
    return mask;
}

// On fast levels a refused side move is remembered for the next fall.
void remember_blocked_move(Player& player, int dx, int16_t now)
{
    if (player.fall_delay >= FAST_LEVEL_DELAY)
        return;
    player.blocked_right_at = dx > 0 ? now : 0;
    player.blocked_left_at = dx < 0 ? now : 0;
}

PlacedCells placed(Shape shape, int x, int y)
{
    return PlacedCells{shape, static_cast<int8_t>(x), static_cast<int8_t>(y)};
}

bool blocked_within(int16_t stamp, int window, int16_t now)
{
    return stamp != 0 && elapsed_between(stamp, now) <= window;
}

// A side move refused just before the piece fell is made now, if it fits;
// a soft-drop row forgets it.
PieceChange make_buffered_move(Player& player, bool scoring, int16_t now)
{
    PieceChange side{};
    int window = FAST_LEVEL_DELAY - player.fall_delay;
    if (!scoring && player.piece.y >= 0) {
        if (blocked_within(player.blocked_right_at, window, now))
            side = move_sideways(player, +1, now);
        else if (blocked_within(player.blocked_left_at, window, now))
            side = move_sideways(player, -1, now);
    }
    player.blocked_left_at = 0;
    player.blocked_right_at = 0;
    return side;
}

// The cells of a shape that a fall of n rows leaves uncovered.
Shape left_above(Shape shape, int n)
{
    if (n >= 4)
        return shape;
    return static_cast<Shape>(shape & ~(shape << (BOX_ROW_BITS * n)));
}

}  // namespace

void init_piece(Piece& piece, int type)
{
    piece.shape = SPAWN_SHAPES[type];
    piece.x = SPAWN_COLUMN;
    piece.y = SPAWN_ROWS[type];
    piece.colour = PIECE_COLOURS[type];
}

bool at_entry_position(const Piece& piece)
{
    if (piece.x != SPAWN_COLUMN || piece.y > 0)
        return false;
    for (int t = 0; t < PIECE_TYPES; t++)
        if (piece.shape == SPAWN_SHAPES[t] && piece.y == SPAWN_ROWS[t] + 2)
            return true;
    return false;
}

bool is_resting(const Piece& piece, const Player& player)
{
    if (piece.shape == 0)
        return true;
    int lowest = 3;
    while (box_row(piece.shape, lowest) == 0)
        lowest--;
    if (piece.y + lowest >= FIELD_HEIGHT - 1)
        return true;
    Shape bottoms = column_edges(piece.shape, true);
    for (int r = 0; r <= lowest; r++) {
        int below = piece.y + r + 1;
        if (below >= 0 && covers_occupied(box_row(bottoms, r), piece.x, player.rows[below]))
            return true;
    }
    return false;
}

bool fits(Shape shape, int x, int y, const FieldRows& rows)
{
    if (x - right_margin(shape) > RIGHTMOST_BOX_X || x + left_margin(shape) < 0)
        return false;
    for (int r = 0; r < 4; r++) {
        int bits = box_row(shape, r);
        int row = y + r;
        if (bits == 0 || row < 0)
            continue;
        if (row >= FIELD_HEIGHT || covers_occupied(bits, x, rows[row]))
            return false;
    }
    return true;
}

Shape can_shift_right(const Piece& piece, const FieldRows& rows)
{
    if (piece.x - right_margin(piece.shape) >= RIGHTMOST_BOX_X)
        return 0;
    return edge_cells_if_free(piece, rows, +1);
}

Shape can_shift_left(const Piece& piece, const FieldRows& rows)
{
    if (piece.x + left_margin(piece.shape) <= 0)
        return 0;
    return edge_cells_if_free(piece, rows, -1);
}

PieceChange move_sideways(Player& player, int dx, int16_t now)
{
    Piece& piece = player.piece;
    Shape added = dx > 0 ? can_shift_right(piece, player.rows) : can_shift_left(piece, player.rows);
    if (added == 0) {
        remember_blocked_move(player, dx, now);
        return PieceChange{};
    }
    PieceChange change{true, placed(added, piece.x + dx, piece.y + first_visible_row(piece)),
                       placed(row_edges(piece.shape, dx < 0), piece.x, piece.y), piece,
                       static_cast<int8_t>(dx)};
    piece.x += dx;
    return change;
}

Fall fall_one_row(Player& player, bool scoring, int16_t now)
{
    Piece& piece = player.piece;
    if (is_resting(piece, player))
        return Fall{};
    if (scoring)
        add_drop_point();
    Fall fall{};
    fall.down = PieceChange{true, placed(column_edges(piece.shape, true), piece.x, piece.y + 1),
                            placed(column_edges(piece.shape, false), piece.x, piece.y), piece, 0};
    piece.y++;
    if (player.fall_delay < FAST_LEVEL_DELAY)
        fall.side = make_buffered_move(player, scoring, now);
    return fall;
}

PieceChange fall_rows(Player& player, bool scoring, int n)
{
    Piece& piece = player.piece;
    const Piece before = piece;
    int moved = 0;
    while (moved < n && !is_resting(piece, player)) {
        piece.y++;
        moved++;
        if (scoring)
            add_drop_point();
    }
    if (moved == 0)
        return PieceChange{};
    return PieceChange{true, placed(piece.shape, piece.x, piece.y),
                       placed(left_above(piece.shape, moved), piece.x, before.y), before, 0};
}

void add_drop_point()
{
    if (is_two_player_game())
        return;
    current_game->players[0].score += 1;
}
