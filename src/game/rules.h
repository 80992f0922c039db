#pragma once
// The rules of the game, used inside game/ only: pieces entering, the
// collision test, moves, rotation, locking, rows, score, level, the
// randomizer and garbage. The rules change the Game and report what changed;
// they never draw. A move reports the cells the piece newly covers and the
// cells it left, each as a shape mask placed like a piece; a lock reports the
// rows it filled. drawn_moves.h turns these reports into screen updates.

#include "game/game.h"

#include <array>
#include <cstdint>
#include <string_view>

// Fall delays shorter than this remember a refused side move briefly.
constexpr int FAST_LEVEL_DELAY = 166;  // ms

// The rows a lock found full: row + 1 (1..20) in increasing order, then zeros.
using FullRows = std::array<uint8_t, 4>;

inline uint32_t random_state = 1;   // the pseudo-random generator behind random_below

inline int player_number(const Player& player)
{
    return &player == &current_game->players[1] ? 2 : 1;
}

// Cells of a shape placed at column x, row y of the field.
struct PlacedCells {
    Shape shape;
    int8_t x;
    int8_t y;
};

// What a move changed: nothing when it was refused; otherwise the cells the
// piece newly covers, the cells it left, the piece as it stood before and the
// column step of a side move (0 for the others).
struct PieceChange {
    bool moved;
    PlacedCells added;
    PlacedCells removed;
    Piece before;
    int8_t dx;
};

// A fall by one row, and the side move that a recently refused one became
// after it (fast levels only).
struct Fall {
    PieceChange down;
    PieceChange side;
};

// What a lock did: nothing when there was no piece; otherwise the piece as it
// settled, whether it locked out above the top (then nothing was written),
// whether the level changed and the rows it filled (removed already).
struct LockReport {
    bool locked;
    PlacedCells settled;
    bool locked_out;
    bool level_changed;
    FullRows full_rows;
};

// Pieces and moves.
void init_piece(Piece& piece, int type);
bool at_entry_position(const Piece& piece);
bool is_resting(const Piece& piece, const Player& player);
bool fits(Shape shape, int x, int y, const FieldRows& rows);
Shape can_shift_left(const Piece& piece, const FieldRows& rows);
Shape can_shift_right(const Piece& piece, const FieldRows& rows);
// The rules never read the clock: the moves that remember or use a refused
// side move are given the time stamp of the wake-up they belong to.
PieceChange move_sideways(Player& player, int dx, int16_t now);   // a refusal is remembered on fast levels
Fall fall_one_row(Player& player, bool scoring, int16_t now);      // down.moved false: the piece rests
PieceChange fall_rows(Player& player, bool scoring, int n);  // at most n rows, no side move
void add_drop_point();

// Locking, rows, score and level.
LockReport settle_piece(Player& player);   // write the piece into the field, remove full rows
int full_row_count(const FullRows& rows);
void remove_rows(Player& player, const FullRows& rows);
void count_lines(Player& player, int n);
void level_up(Player& player);
void reset_player(Player& player);

// Randomizer: seed, then uniform 0..n-1 from a 15-bit generator.
void seed_random(uint32_t seed);
int random_below(int n);

// Rotation: a quarter turn in place, never a kick. T, J and L cycle through
// four shapes about box cell (1, 1); I, S and Z toggle between two and shift
// one column when the player is right-handed.
PieceChange turn_piece(Player& player, bool clockwise);
PieceChange turn_to_shape(Player& player, Shape shape);   // moved false: it does not fit

// A player's default options, garbage rows and their colours.
void default_player_options(Player& player);
void make_garbage(Player& player, int height);  // height 1..5
int random_colour_except(int colour);           // 1..7
