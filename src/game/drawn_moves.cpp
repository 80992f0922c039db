// The moves as the game loops make them: a rule changes the game, then only
// the cells it reports as changed are drawn.

#include "game/drawn_moves.h"

#include "clock/clock.h"
#include "drawing/drawing.h"

namespace {

constexpr Shape ONE_CELL = 0x0001;

void draw_cells(int player, const PlacedCells& cells, DrawMode mode)
{
    draw_piece(player, cells.shape, cells.x, cells.y, mode);
}

// New cells first, then the ones left behind; a side move also redraws the
// two indicator columns it changes.
void draw_move(int player, const PieceChange& change)
{
    if (!change.moved)
        return;
    draw_cells(player, change.added, DRAW_FALLING);
    draw_cells(player, change.removed, DRAW_ERASE);
    if (change.dx != 0)
        update_drop_indicator_for(player, change.before, change.dx);
}

// A turn erases first: the cells it keeps are never drawn.
void draw_turn(int player, const PieceChange& change)
{
    if (!change.moved)
        return;
    draw_cells(player, change.removed, DRAW_ERASE);
    draw_cells(player, change.added, DRAW_FALLING);
    update_drop_indicator(player, 0);
}

}  // namespace

void shift_left(Player& player)
{
    draw_move(player_number(player), move_sideways(player, -1, time_stamp(0)));
}

void shift_right(Player& player)
{
    draw_move(player_number(player), move_sideways(player, +1, time_stamp(0)));
}

int step_down(Player& player, bool scoring)
{
    Fall fall = fall_one_row(player, scoring, time_stamp(0));
    if (!fall.down.moved)
        return 0;
    int p = player_number(player);
    draw_move(p, fall.down);
    draw_move(p, fall.side);
    end_drawing_step(p);
    return 1;
}

void drop_rows(Player& player, bool scoring, int n)
{
    draw_move(player_number(player), fall_rows(player, scoring, n));
}

void rotate_piece(Player& player, bool clockwise)
{
    draw_turn(player_number(player), turn_piece(player, clockwise));
}

Shape try_shape(Player& player, Shape shape)
{
    PieceChange change = turn_to_shape(player, shape);
    draw_turn(player_number(player), change);
    return change.moved ? shape : 0;
}

FullRows lock_piece(Player& player)
{
    LockReport lock = settle_piece(player);
    if (!lock.locked)
        return FullRows{};
    int p = player_number(player);
    draw_cells(p, lock.settled, DRAW_SETTLED);
    reset_drop_indicator(p);
    if (!lock.locked_out)
        update_panel(p, lock.level_changed);
    return lock.full_rows;
}

void erase_mirrored_cells(int player, int row, int c)
{
    draw_piece(player, ONE_CELL, c, row, DRAW_ERASE);
    draw_piece(player, ONE_CELL, FIELD_WIDTH - 1 - c, row, DRAW_ERASE);
}
