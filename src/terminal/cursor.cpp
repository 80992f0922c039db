// The tracked cursor: relative moves only, computed from where the program
// believes the terminal cursor stands.

#include "terminal/terminal.h"

#include <string>

void write_csi(int n, char command)
{
    terminal.output += "\033[";
    terminal.output += std::to_string(n);
    terminal.output += command;
}

void cursor_to(int x, int y)
{
    // Horizontal first; a coordinate that does not change writes nothing.
    if (x > terminal.cursor_x)
        write_csi(x - terminal.cursor_x, 'C');
    else if (x < terminal.cursor_x)
        write_csi(terminal.cursor_x - x, 'D');
    terminal.cursor_x = static_cast<int8_t>(x);

    if (y < terminal.cursor_y)
        write_csi(terminal.cursor_y - y, 'A');
    else if (y > terminal.cursor_y)
        write_csi(y - terminal.cursor_y, 'B');
    terminal.cursor_y = static_cast<int8_t>(y);
}

void move_to(int x, int y)
{
    cursor_to(x + terminal.margin + terminal.area_x, y + terminal.area_y);
}

void skip_columns(int n)
{
    write_csi(n, 'C');
    terminal.cursor_x = static_cast<int8_t>(terminal.cursor_x + n);
}

void set_content_bottom(int row)
{
    terminal.content_bottom = static_cast<int8_t>(row);
}

void new_line(int indent)
{
    // The terminal turns the newline into CR LF, so the cursor lands on
    // column 0 of the next row and the screen scrolls when it must.
    terminal.output += '\n';
    int column = indent + terminal.margin + terminal.area_x;
    if (column != 0)
        write_csi(column, 'C');

    // Text that reaches below the menu content pushes its bottom down.
    int old_y = terminal.cursor_y;
    if (terminal.content_bottom != 0 && terminal.cursor_x > terminal.margin + 1
        && old_y + 1 >= terminal.content_bottom)
        terminal.content_bottom = static_cast<int8_t>(old_y + 1);

    terminal.cursor_x = static_cast<int8_t>(column);
    terminal.cursor_y = static_cast<int8_t>(old_y + 1);
}

void get_cursor(int& x, int& y)
{
    x = terminal.cursor_x - terminal.area_x - terminal.margin;
    y = terminal.cursor_y - terminal.area_y;
}

bool is_off_screen(int x, int y)
{
    return x + terminal.area_x + terminal.margin >= terminal.screen_columns
           || y + terminal.area_y >= terminal.screen_lines;
}
