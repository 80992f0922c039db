// The row under the playfield that marks where the falling piece will land,
// and the two-player meter of pending garbage rows.

#include "drawing/drawing.h"

#include <algorithm>

namespace {

constexpr Shape SHAPE_I_UPRIGHT = 0x2222;
constexpr Shape PATTERN_COLUMN_0 = 0x1111;
constexpr Shape PATTERN_COLUMN_2 = 0x4444;
constexpr int GARBAGE_STYLE = STYLE_TEXT + COLOUR_RED;  // red '*' while garbage is pending
constexpr DrawChar ARROW_UP = DRAWING_FLAG | '-';
constexpr int METER_ROWS = 7;

}  // namespace

// The row is laid out left to right as `from` to `to` cells of '*', then `width` cells of '=',
// then `after` cells of '*', each cell two columns wide. On 20- and 24-line screens nothing is
// drawn.
void draw_drop_indicator(int player, int from, int to, int width, int after)
{
    int lines = terminal.screen_lines;
    if (lines == 20 || lines == 24)
        return;
    // Pending output of the field area is finished before the cursor moves to the screen area.
    if (current_game && current_game->state == GAME_RUNNING)
        finish_area(player_field_area(player));
    int style = drawing.drop_style[player_index(player)];
    select_area(AREA_SCREEN, field_column(player, from), has_term_flag(TERM_TALL) ? 24 : 20);
    set_style(style);
    put_repeat('*', 2 * (to - from));
    attr_normal();
    put_repeat('=', 2 * width);
    set_style(style);
    put_repeat('*', 2 * after);
}

void update_drop_indicator(int player, int direction)
{
    if (!current_game)
        return;
    update_drop_indicator_for(player, current_game->players[player_index(player)].piece, direction);
}

void update_drop_indicator_for(int player, const Piece& piece, int direction)
{
    Shape shape = piece.shape;
    bool column_0 = shape & PATTERN_COLUMN_0;
    int left = column_0 ? piece.x : piece.x + 1;
    int width = 2;
    if (shape == SPAWN_SHAPES[PIECE_I])
        width = 4;
    else if (shape == SHAPE_I_UPRIGHT)
        width = 1;
    else if (shape == 0)
        width = left = 0;
    else if (column_0 && (shape & PATTERN_COLUMN_2))
        width = 3;

    // A side move redraws only the two columns it changes.
    if (direction == 0)
        draw_drop_indicator(player, 0, left, width, FIELD_WIDTH - left - width);
    else if (direction == -1)
        draw_drop_indicator(player, left - 1, left - 1, width, 1);
    else if (direction == 1)
        draw_drop_indicator(player, left, left + 1, width, 0);
}

void reset_drop_indicator(int player)
{
    drawing.drop_style[player_index(player)] = STYLE_FRAME;
    attr_normal();
    // The whole row becomes '*' again in the frame style.
    draw_drop_indicator(player, 0, FIELD_WIDTH, 0, 0);
}

void draw_garbage_meter(int player, int count)
{
    char label[3] = "  ";
    int k = player == 2 ? 9 : 1;
    if (count > 0) {
        // Pending garbage turns the player's indicator red, and it is redrawn at once.
        drawing.drop_style[player_index(player)] = GARBAGE_STYLE;
        update_drop_indicator(player, 0);
        // Only two digits are shown: 123 shows as "23". A count of 0 keeps the blanks, which erase
        // an old number.
        label[0] = static_cast<char>('0' + count / 10 % 10);
        label[1] = static_cast<char>('0' + count % 10);
    }

    // Arrow rows fill from the bottom; the blank rows above keep whatever
    // attributes are set.
    select_area(AREA_PANEL, 0, 12);
    bool arrows = false;
    // Rows go from top to bottom, and only the bottom `count` rows get arrows. With a count of 3,
    // the top four rows are blank and the bottom three show arrows.
    for (int i = METER_ROWS; i >= 1; --i) {
        new_line(k);
        if (i > count) {
            put_repeat(' ', 2);
            continue;
        }
        if (!arrows)
            set_cell_colour(1);
        arrows = true;
        put_repeat(ARROW_UP, 2);
    }
    attr_normal();

    // The label row rises with the count: 0 gives row 19, 3 gives 16, and 6 or more give 13.
    move_to(k, 19 - std::min(count, 6));
    put_string(label);
    finish_area(AREA_PANEL);
}
