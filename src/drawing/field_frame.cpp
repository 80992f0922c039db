// The borders around the playfields: the field frame with its preview box,
// and the outer lines of the two-player screen.

#include "drawing/drawing.h"

namespace {

constexpr DrawChar VERTICAL_LINE = DRAWING_FLAG | 'x';

// Frames stand out in bold where there are colours.
void set_frame_style()
{
    if (has_term_flag(TERM_MONO))
        return;
    set_style(STYLE_FRAME);
    attr_bold();
}

// The playfield border: plain blue is too dark to read on a dark
// background, so there it is bold as well.
void set_border_style()
{
    if (has_term_flag(TERM_LIGHT_BG))
        set_style(STYLE_FRAME);
    else
        set_frame_style();
}

// The preview box stands over the middle of the field; underscores on both
// sides of its bottom close the top of the field.
void draw_preview_box(int b)
{
    select_area(AREA_SCREEN, b + 5, 0);
    set_frame_style();
    draw_frame("lqNk\\x Nx\\2|_N|", 8, b + 5, 0);
    set_border_style();
    move_to(b, 3);
    put_string("_____");
    skip_columns(10);
    put_string("_____");
}

}  // namespace

void draw_field_frame(int player)
{
    int b = field_column(player, 0);
    int top = 0;
    if (has_term_flag(TERM_TALL)) {
        draw_preview_box(b);
        top = 4;
    }
    select_area(AREA_SCREEN, b - 1, top);
    set_border_style();
    for (int row = 0; row < FIELD_HEIGHT; ++row) {
        if (row > 0)
            new_line(b - 1);
        put_char(VERTICAL_LINE);
        skip_columns(2 * FIELD_WIDTH);
        put_char(VERTICAL_LINE);
    }
    // 20- and 24-line screens have no row to spare for the bottom line.
    int lines = terminal.screen_lines;
    if (lines == 20 || lines == 24) {
        move_to(0, lines - 2);
        new_line(0);
    } else {
        new_line(b - 1);
        draw_frame_line("m*Nj", 2 * FIELD_WIDTH);
    }
    drawing.drop_style[player_index(player)] = STYLE_FRAME;
}

int draw_side_line(int x, int, int rows)
{
    if (is_off_screen(x + 1, 0))
        return 0;
    skip_columns(x);
    for (int row = 0; row < rows; ++row) {
        if (row > 0)
            new_line(x);
        put_char(VERTICAL_LINE);
    }
    return 1;
}

void draw_outer_lines()
{
    int y = has_term_flag(TERM_TALL) ? 4 : 0;
    select_area(AREA_SCREEN, 0, y);
    set_frame_style();
    // Both lines or neither, so the screen stays symmetric.
    if (!draw_side_line(field_column(2, FIELD_WIDTH) + 1, y, FIELD_HEIGHT))
        return;
    int left = field_column(1, 0) - 2;
    move_to(left, y);
    draw_frame("x\\9x\\9x\\x", 0, left, y);
}
