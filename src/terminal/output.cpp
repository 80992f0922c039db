// Writing characters, strings and numbers into the output buffer, clearing,
// flushing, and starting and stopping the terminal.

#include "platform/platform.h"
#include "terminal/output_writer.h"
#include "terminal/terminal.h"

#include <array>
#include <cstdio>
#include <cstring>

namespace {

struct LineDrawingLetter {
    char letter;
    const char* glyph;  // UTF-8
    char ascii;         // substitute with TERM_ASCII
};

constexpr std::array<LineDrawingLetter, 15> LINE_DRAWING = {{
    {'l', "\u250C", '+'}, {'m', "\u2514", '+'}, {'k', "\u2510", '+'},
    {'j', "\u2518", '+'}, {'n', "\u253C", '+'}, {'q', "\u2500", '-'},
    {'x', "\u2502", '|'}, {'t', "\u251C", '+'}, {'u', "\u2524", '+'},
    {'v', "\u2534", '+'}, {'w', "\u252C", '+'}, {'a', "\u2592", '#'},
    {'h', "\u2591", ' '}, {'~', "\u00B7", '.'}, {'-', "\u2191", '^'},
}};

constexpr DrawChar LIGHT_SHADE = DRAWING_FLAG | 'h';
constexpr int FIRST_LATIN1_PRINTABLE = 160;   // 128..159 are control characters
constexpr int PREVIEW_COLUMNS = 8;             // a preview area: 8 columns, 2 rows
constexpr int PREVIEW_ROWS = 2;

// 22- and 23-line screens keep the layout of 20 lines with a spare line
// below, which the program leaves alone.
int used_lines()
{
    int lines = terminal.screen_lines;
    return lines == 22 || lines == 23 ? 21 : lines;
}

const LineDrawingLetter* find_letter(int letter)
{
    for (const LineDrawingLetter& entry : LINE_DRAWING)
        if (entry.letter == letter)
            return &entry;
    return nullptr;
}

// A byte takes one screen column. Bytes from 0x80 up are Latin-1
// characters (names typed by the player), sent as UTF-8.
void append_byte(unsigned char byte)
{
    if (byte < 0x80) {
        terminal.output += static_cast<char>(byte);
        return;
    }
    terminal.output += static_cast<char>(0xC0 | (byte >> 6));
    terminal.output += static_cast<char>(0x80 | (byte & 0x3F));
}

void advance_cursor(int columns)
{
    terminal.cursor_x = static_cast<int8_t>(terminal.cursor_x + columns);
}

}  // namespace

void reset_terminal()
{
    terminal = TerminalState{};
    reset_output_writer();
}

void put_char(DrawChar c)
{
    if (c < 0)
        c = static_cast<DrawChar>(c & 0xFF);
    if (c == LIGHT_SHADE && has_term_flag(TERM_BLOCK_BG | TERM_ZK))
        c = DRAWING_FLAG | ' ';
    if (!(c & DRAWING_FLAG)) {
        append_byte(static_cast<unsigned char>(c));
        advance_cursor(c == '\b' ? -1 : 1);
        return;
    }

    int letter = c & 0xFF;
    const LineDrawingLetter* entry = find_letter(letter);
    if (has_term_flag(TERM_ASCII)) {
        put_char(entry ? entry->ascii : letter == ' ' ? ' ' : '+');
        return;
    }
    if (entry)
        terminal.output += entry->glyph;
    else
        append_byte(static_cast<unsigned char>(letter));
    advance_cursor(1);
}

int put_repeat(DrawChar c, int n)
{
    for (int i = 0; i < n; ++i)
        put_char(c);
    return n;
}

int put_string(const char* s)
{
    int n = static_cast<int>(std::strlen(s));
    if (n == 0)
        return 0;
    // Cut, never wrap: a string stops before the last screen column.
    int room = terminal.screen_columns - terminal.cursor_x;
    if (terminal.cursor_x + n >= terminal.screen_columns) {
        if (room < 2)
            return 0;
        n = room - 1;
    }
    // Only the first character counts a backspace, so "\b->" leaves the
    // tracked cursor where the terminal cursor stands.
    put_char(s[0]);
    for (int i = 1; i < n; ++i)
        append_byte(static_cast<unsigned char>(s[i]));
    advance_cursor(n - 1);
    return 1;
}

namespace {

// A space and a backspace first, as the number routines always did; the
// net cursor change is 0.
int put_formatted(const char* text)
{
    put_char(' ');
    put_char('\b');
    int n = static_cast<int>(std::strlen(text));
    terminal.output += text;
    advance_cursor(n);
    return n;
}

}  // namespace

int put_number(const char* format, int16_t n)
{
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), format, static_cast<int>(n));
    return put_formatted(text.data());
}

int put_long(const char* format, int32_t n)
{
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), format, static_cast<long>(n));
    return put_formatted(text.data());
}

void clear_to_eol()
{
    terminal.output += "\033[K";
    // A line emptied from its start shortens the menu content.
    if (terminal.cursor_x <= terminal.margin + 2 && terminal.cursor_y > 4
        && terminal.cursor_y < terminal.content_bottom)
        terminal.content_bottom = terminal.cursor_y;
}

void clear_rect(int x, int y, int width, int rows)
{
    attr_normal();
    move_to(x, y);
    for (int row = 0; row < rows || row == 0; ++row) {
        if (row > 0)
            new_line(x);
        if (width == 0)
            clear_to_eol();
        else
            put_repeat(' ', width);
    }
}

void clear_area(int area)
{
    select_area(area, 0, 0);
    if (area >= AREA_PREVIEW_1) {
        clear_rect(0, 0, PREVIEW_COLUMNS, PREVIEW_ROWS);
        return;
    }
    terminal.margin = 0;
    clear_rect(0, 0, 0, used_lines());
}

void flush_output()
{
    if (terminal.output.empty())
        return;
    if (output_optimised())
        hold_plain_output(terminal.output);
    else
        write_screen_bytes(terminal.output);
    terminal.output.clear();
}

void park_cursor()
{
    int row = terminal.content_bottom;
    if (row == 0)
        row = used_lines() - 1;
    cursor_to(0, row);
    flush_output();
}

bool is_printable(int c)
{
    if (c >= ' ' && c <= '~')
        return true;
    return terminal.latin1 && (c & 0xFF) >= FIRST_LATIN1_PRINTABLE;
}

void set_term_latin1(bool on)
{
    terminal.latin1 = on;
}

void draw_without_terminal(void (*sink)(std::string_view bytes))
{
    // What the sink's drawing still holds goes to the sink.
    flush_output();
    stop_optimised_output();
    terminal.sink = sink;
    if (sink)
        start_optimised_output();
}

void write_screen_bytes(std::string_view bytes)
{
    if (terminal.sink)
        terminal.sink(bytes);
    else
        platform_write(bytes);
}

const char* why_no_screen()
{
    if (!platform_input_is_terminal())
        return "standard input is not a terminal";
    const char* term = platform_env("TERM");
    if (term && std::string_view(term) == "dumb")
        return "the terminal (TERM=dumb) cannot move the cursor";
    return nullptr;
}

void term_start()
{
    platform_raw_mode_on(TERM_ENTER_BYTES, TERM_LEAVE_BYTES);
    start_optimised_output();
}

void term_stop()
{
    if (terminal.flags == TERM_STOPPED)
        return;
    park_cursor();
    put_char(' ');
    terminal.output += "\033[m\n";
    terminal.flags = TERM_STOPPED;
    // The last bytes belong to the game's screen, so they go out before the
    // terminal is left; exit handlers run in reverse order, so nothing later
    // may count on a flush.
    flush_output();
    stop_optimised_output();
    platform_raw_mode_off();
}
