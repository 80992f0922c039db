#pragma once
// The moves as both game loops make them, used inside game/ only: each
// applies a rule of rules.h and draws exactly the cells it changed (the ones
// the piece newly covers and the ones it leaves), with the drop indicator
// and the panel where the move changes them. Player is 1 or 2 where a number
// is taken.

#include "game/rules.h"

void shift_left(Player& player);
void shift_right(Player& player);
int step_down(Player& player, bool scoring);   // 1 moved, 0 the piece rests; ends the drawing step
void drop_rows(Player& player, bool scoring, int n);
void rotate_piece(Player& player, bool clockwise);
Shape try_shape(Player& player, Shape shape);   // the shape, or 0 when it does not fit
// Locks the falling piece in its settled look and returns the rows it filled;
// the loops run the clear effect. Nothing happens without a piece.
FullRows lock_piece(Player& player);
// One step of the clear effect on a cleared row: erase columns c and 9 - c.
void erase_mirrored_cells(int player, int row, int c);
