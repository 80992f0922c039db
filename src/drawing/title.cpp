// The title above the menus: the block-letter logo and the version line.

#include "drawing/drawing.h"

#include <array>

namespace {

// Menus need four rows under the start row for the logo and a blank line.
constexpr int TITLE_ROWS = 4;

struct LogoLetter {
    int column;    // from the logo's left edge
    Shape shape;   // three pattern rows, each cell two columns wide
    int colour;
};

// "DROPIT": the letter columns leave room for 3, 2, 3, 2, 1 and 3 cells with
// one blank column after each letter.
constexpr std::array<LogoLetter, 6> LOGO_LETTERS = {{
    {0, 0x353, 1},   // D  ##.  #.#  ##.
    {7, 0x113, 4},   // r  ##   #.   #.
    {12, 0x757, 6},  // O  ###  #.#  ###
    {19, 0x133, 7},  // P  ##   ##   #.
    {24, 0x111, 2},  // I  #    #    #
    {27, 0x227, 3},  // T  ###  .#.  .#.
}};

// The T in two cells, for screens that end before its third cell.
constexpr Shape NARROW_LAST_LETTER = 0x131;  // t  #.  ##  #.
constexpr int LOGO_WIDTH = 33;               // columns, last letter in three cells

}  // namespace

void show_title()
{
    while (terminal.cursor_y < TITLE_ROWS)
        new_line(0);
    set_content_bottom(TITLE_ROWS);
    update_margin();
    draw_logo(0, 0);
}

void hide_title()
{
    if (terminal.content_bottom == 0)
        return;
    set_content_bottom(0);
    clear_area(AREA_SCREEN);
    update_margin();
}

void draw_logo(int x, int y)
{
    for (size_t i = 0; i < LOGO_LETTERS.size(); ++i) {
        const LogoLetter& letter = LOGO_LETTERS[i];
        Shape shape = letter.shape;
        if (i + 1 == LOGO_LETTERS.size() && is_off_screen(x + LOGO_WIDTH, 0))
            shape = NARROW_LAST_LETTER;
        draw_pattern(shape, letter.colour, x + letter.column, y);
    }
    attr_normal();
}

void draw_version_title(int x, int y)
{
    move_to(x, y);
    attr_bold();
    put_string("blokfall " BLOKFALL_VERSION);
    attr_normal();
}
