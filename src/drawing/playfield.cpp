// The playfield: cells, rows, pieces, the next-piece preview, and the end
// of every drawing step.

#include "drawing/drawing.h"

namespace {

constexpr int MOVING_LOOK = 10;  // added to a colour code: the look of a falling piece

struct ZkCell {
    char left;
    char right;
};

// Block characters of the zk styles, by colour code 1..7.
constexpr std::array<ZkCell, 8> ZK_CHARS = {{
    {' ', ' '}, {'<', '>'}, {'%', '%'}, {'#', '#'}, {'[', ']'}, {'(', ')'}, {'@', '@'}, {'{', '}'},
}};

Player* field_player(int player)
{
    return current_game ? &current_game->players[player_index(player)] : nullptr;
}

// Walks a 4x4 pattern row by row from area position (x, y): write_cell(k)
// for each set bit of pattern column k, two skipped columns for a clear
// bit; a row ends after its last set bit.
template <typename WriteCell>
void walk_pattern(Shape shape, int x, int y, WriteCell write_cell)
{
    for (; shape != 0; shape = static_cast<Shape>(shape >> BOX_ROW_BITS), ++y) {
        move_to(x, y);
        int bits = shape & BOX_ROW_MASK;
        for (int k = 0; k < 4; ++k) {
            if (bits & (1 << k))
                write_cell(k);
            else
                skip_columns(2);
            if ((bits >> (k + 1)) == 0)
                break;
        }
    }
}

// What a cell of the game's colour c looks like: the colour the appearance
// gives the piece type whose cells are c.
int shown_colour(int c)
{
    for (int type = 0; type < PIECE_TYPES; ++type)
        if (PIECE_COLOURS[type] == c)
            return drawing.piece_colours[type];
    return c;
}

}  // namespace

void reset_drawing()
{
    drawing = DrawingState{};
}

void set_block_chars(DrawChar left, DrawChar right) { drawing.block_chars = {left, right}; }
void set_bg_dot(DrawChar dot) { drawing.bg_dot = dot; }

void default_bg_dot()
{
    if (drawing.bg_dot == 0)
        drawing.bg_dot = DOT_CHAR;
}

void set_piece_colour(int type, int colour)
{
    drawing.piece_colours[static_cast<size_t>(type)] = static_cast<uint8_t>(colour);
}

void set_cell_colour(int colour)
{
    if (colour == 0) {
        attr_normal();
        if (drawing.bg_dot != ' ')
            set_style(STYLE_BG_DOT);
        return;
    }
    if (!has_term_flag(TERM_MONO)) {
        set_style(colour);
    } else if (!has_term_flag(TERM_ZK)) {
        attr_normal();
        attr_reverse();
    }
    if (has_term_flag(TERM_ZK | TERM_ZK_BG))
        drawing.block_chars = {ZK_CHARS[colour].left, ZK_CHARS[colour].right};
}

void draw_pattern(Shape shape, int colour, int x, int y)
{
    set_cell_colour(colour % MOVING_LOOK);
    DrawChar left = drawing.block_chars[0];
    DrawChar right = drawing.block_chars[1];
    // A falling piece looks different from landed cells where the style
    // leaves room for it.
    if (colour >= MOVING_LOOK && !has_term_flag(TERM_BLOCK_BG | TERM_ZK | TERM_ZK_BG))
        right = left;
    walk_pattern(shape, x, y, [&](int) {
        put_char(left);
        put_char(right);
    });
}

void draw_empty_cell(int player, int c)
{
    const Player* record = field_player(player);
    bool left_handed = record && (record->rotation & ROTATE_LEFT_HANDED);
    bool odd = c % 2 != 0;
    put_char(left_handed && odd ? drawing.bg_dot : ' ');
    put_char(!left_handed && !odd ? drawing.bg_dot : ' ');
}

void draw_row(int player, int r)
{
    const Player* record = field_player(player);
    if (!record)
        return;
    select_area(player_field_area(player), 0, r);
    FieldRow row = record->rows[r];
    int previous = -1;
    for (int c = 0; c < FIELD_WIDTH; ++c) {
        int colour = row_cell(row, c);
        if (colour != previous)
            set_cell_colour(shown_colour(colour));
        previous = colour;
        if (colour == 0) {
            draw_empty_cell(player, c);
            continue;
        }
        put_char(drawing.block_chars[0]);
        put_char(drawing.block_chars[1]);
    }
}

void draw_piece(int player, Shape shape, int x, int y, int mode)
{
    const Player* record = field_player(player);
    if (!record)
        return;
    int column = 2 * x;
    for (; y < 0; ++y)
        shape = static_cast<Shape>(shape >> BOX_ROW_BITS);
    select_area(player_field_area(player), column, y);
    if (mode != DRAW_ERASE) {
        draw_pattern(shape, shown_colour(record->piece.colour) + (mode == DRAW_FALLING ? MOVING_LOOK : 0), column, y);
        return;
    }
    set_cell_colour(0);
    walk_pattern(shape, column, y, [&](int k) { draw_empty_cell(player, column / 2 + k); });
}

void draw_field(int player, int top)
{
    const Player* record = field_player(player);
    if (!record)
        return;
    for (int r = top; r >= 0; --r)
        draw_row(player, r);
    const Piece& piece = record->piece;
    if (piece.shape != 0)
        draw_piece(player, piece.shape, piece.x, piece.y, DRAW_FALLING);
    finish_area(player_field_area(player));
}

void finish_area(int area)
{
    if (drawing.repaint_guard)
        return;
    bool field = area == AREA_FIELD_1 || area == AREA_FIELD_2;
    if (field && current_game && current_game->state != GAME_RUNNING) {
        // Messages are written over the top rows of a stopped field; the
        // repaint wipes them when the field changes again.
        drawing.repaint_guard = true;
        int player = area == AREA_FIELD_2 ? 2 : 1;
        draw_field(player, current_game->state == GAME_PAUSED ? FIELD_HEIGHT - 1 : 3);
        drawing.repaint_guard = false;
    }
    flush_output();
}

void end_drawing_step(int player)
{
    finish_area(player_field_area(player));
    park_cursor();
}

void draw_next_piece(int player, const Piece* piece)
{
    drawing.previews[player_index(player)] = piece ? *piece : Piece{};
    // A narrow two-player screen has no room for the previews.
    if (is_two_player_game() && !has_term_flag(TERM_TALL) && terminal.screen_columns < 76)
        return;
    int area = player == 2 ? AREA_PREVIEW_2 : AREA_PREVIEW_1;
    clear_area(area);
    if (piece && piece->shape != 0) {
        Shape shape = piece->shape;
        int column = shape == SPAWN_SHAPES[PIECE_I] || shape == SPAWN_SHAPES[PIECE_O] ? 0 : 1;
        while ((shape & BOX_ROW_MASK) == 0)
            shape = static_cast<Shape>(shape >> BOX_ROW_BITS);
        draw_pattern(shape, shown_colour(piece->colour) + MOVING_LOOK, column, 0);
    }
    finish_area(area);
    park_cursor();
}

void redraw_next_pieces()
{
    draw_next_piece(1, &drawing.previews[0]);
    if (is_two_player_game())
        draw_next_piece(2, &drawing.previews[1]);
}
