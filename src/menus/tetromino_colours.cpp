// The tetromino colour box of the options menu: the seven pieces in two
// columns, each with its colour number on a block of that colour.

#include "drawing/drawing.h"
#include "keyboard/keyboard.h"
#include "menus/menus_internal.h"
#include "terminal/terminal.h"

namespace {

constexpr int BOX_WIDTH = 19;
constexpr int BOX_ROWS = 6;
constexpr int LEFT_ITEMS = 4;           // I J L O; S T Z stand in the right column
constexpr int RIGHT_COLUMN_OFFSET = 9;  // from the left column
constexpr int MOST_COLOUR = 7;

const char* const PIECE_CAPTIONS[PIECE_TYPES] = {"I", "J", "L", "O", "S", "T", "Z"};

// The two-column step hands the right column's handlers their index within
// that column.
int right_column_colour_handler(int key, int16_t& index)
{
    int16_t piece = static_cast<int16_t>(index + LEFT_ITEMS);
    return piece_colour_handler(key, piece);
}

const ItemHandler COLOUR_HANDLERS[PIECE_TYPES] = {
    piece_colour_handler,        piece_colour_handler,        piece_colour_handler,
    piece_colour_handler,        right_column_colour_handler, right_column_colour_handler,
    right_column_colour_handler,
};

int item_column(int x, int s) { return s < LEFT_ITEMS ? x + 1 : x + 1 + RIGHT_COLUMN_OFFSET; }
int item_row(int y, int s) { return y + 1 + s % LEFT_ITEMS; }

// The box with both columns, item s highlighted.
void draw_colours_box(int x, int y, int s)
{
    draw_box(x, y, BOX_WIDTH, BOX_ROWS, nullptr);
    draw_menu(PIECE_CAPTIONS, LEFT_ITEMS, s < LEFT_ITEMS ? s : -1, item_column(x, 0), y + 1, COLOUR_HANDLERS);
    draw_menu(PIECE_CAPTIONS + LEFT_ITEMS, PIECE_TYPES - LEFT_ITEMS, s < LEFT_ITEMS ? -1 : s - LEFT_ITEMS,
              item_column(x, LEFT_ITEMS), y + 1, COLOUR_HANDLERS + LEFT_ITEMS);
}

}  // namespace

void tetromino_colours_box(int x, int y)
{
    // Opens above the given row when the screen ends too soon below it.
    if (y + BOX_ROWS >= terminal.screen_lines)
        y -= BOX_ROWS + 1;
    int16_t s = 0;
    draw_colours_box(x, y, s);
    for (;;) {
        int cx = item_column(x, s);
        move_to(cx, item_row(y, s));
        flush_output();
        KeyCode key = wait_key_forever(READ_GENERAL);
        if (is_redraw(key)) {
            repaint_screen();   // the options menu under the box
            draw_colours_box(x, y, s);
            continue;
        }
        int r = menu_step_two_columns(PIECE_CAPTIONS, PIECE_TYPES, s, LEFT_ITEMS, cx,
                                      item_row(y, s), COLOUR_HANDLERS, key);
        if (r == MENU_CANCEL || r == MENU_CHOSEN)
            break;
        if (r == MENU_REDRAW) {
            move_to(item_column(x, s), item_row(y, s));
            draw_menu_item(PIECE_CAPTIONS[s], true);
        }
    }
    clear_rect(x, y, BOX_WIDTH, BOX_ROWS);
}

int piece_colour_handler(int key, int16_t& index)
{
    int colour = drawing.piece_colours[static_cast<size_t>(index)];
    if (key >= '1' && key <= '0' + MOST_COLOUR)
        colour = key - '0';
    else if (key == MENU_KEY_A)
        colour = colour % MOST_COLOUR + 1;
    else if (key != 0)
        return 0;
    set_piece_colour(index, colour);
    // The number stands on a solid block of its colour, in a colour that
    // reads on it.
    if (!set_block_letter_style(colour))
        set_style(colour);
    put_char(' ');
    put_char(static_cast<DrawChar>('0' + colour));
    put_char(' ');
    attr_normal();
    return MENU_HANDLED;
}
