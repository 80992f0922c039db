// Turning the falling piece by a quarter, in place: no kicks, the row never
// changes.

#include "game/rules.h"

#include <algorithm>

namespace {

// T, J and L: four orientations each, in clockwise order, all turning about
// box cell (1, 1).
constexpr std::array<std::array<Shape, 4>, 3> FOUR_WAY = {{
    {0x0270, 0x0232, 0x0072, 0x0262},   // T
    {0x0470, 0x0322, 0x0071, 0x0226},   // J
    {0x0170, 0x0223, 0x0074, 0x0622},   // L
}};

// I, S and Z: two orientations; a right-handed player's vertical piece
// stands one column further right.
struct TwoWay {
    Shape horizontal;
    Shape vertical;
};
constexpr std::array<TwoWay, 3> TWO_WAY = {{
    {0x0F00, 0x2222},   // I
    {0x0360, 0x0231},   // S
    {0x0630, 0x0132},   // Z
}};

// Moves a shape one box column to the right; only shapes without cells in
// box column 3 are ever moved.
Shape one_column_right(Shape shape)
{
    return static_cast<Shape>((shape << 1) & 0xEEEE);
}

// Makes the turn and reports only the cells that change, both in the box of
// the left one of the two columns.
PieceChange apply_turn(Player& player, Shape shape, int x)
{
    Piece& piece = player.piece;
    const Piece old = piece;
    const int8_t base = static_cast<int8_t>(std::min<int>(piece.x, x));
    Shape before = piece.x > base ? one_column_right(piece.shape) : piece.shape;
    Shape after = x > base ? one_column_right(shape) : shape;
    piece.shape = shape;
    piece.x = static_cast<int8_t>(x);
    return PieceChange{true, PlacedCells{static_cast<Shape>(after & ~before), base, piece.y},
                       PlacedCells{static_cast<Shape>(before & ~after), base, piece.y}, old, 0};
}

PieceChange turn_in_column(Player& player, Shape shape, int x)
{
    if (!fits(shape, x, player.piece.y, player.rows))
        return PieceChange{};
    return apply_turn(player, shape, x);
}

}  // namespace

PieceChange turn_piece(Player& player, bool clockwise)
{
    Shape shape = player.piece.shape;
    for (const auto& cycle : FOUR_WAY) {
        auto it = std::find(cycle.begin(), cycle.end(), shape);
        if (it == cycle.end())
            continue;
        int i = static_cast<int>(it - cycle.begin());
        return turn_to_shape(player, cycle[(i + (clockwise ? 1 : 3)) % 4]);
    }
    int h = (player.rotation & ROTATE_LEFT_HANDED) ? 0 : 1;
    for (const TwoWay& pair : TWO_WAY) {
        if (shape == pair.horizontal)
            return turn_in_column(player, pair.vertical, player.piece.x + h);
        if (shape == pair.vertical)
            return turn_in_column(player, pair.horizontal, player.piece.x - h);
    }
    return PieceChange{};
}

PieceChange turn_to_shape(Player& player, Shape shape)
{
    return turn_in_column(player, shape, player.piece.x);
}
