// The screen size: the terminal's window size, overridden by the
// environment, clamped to what the layouts can use.

#include "platform/platform.h"
#include "terminal/output_writer.h"
#include "terminal/terminal.h"

#include <algorithm>
#include <climits>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace {

constexpr int MAX_COLUMNS = 127;
constexpr int MAX_LINES = 25;
constexpr int TALL_LINES = 24;   // from here the preview boxes stand above the fields

// COLUMNS or LINES as curses programs read them: a whole decimal number
// above 0, leading blanks and a sign allowed. Anything else (empty, "1e9",
// "80x") names no size, and the window's own serves.
std::optional<int> env_size(const char* name)
{
    const char* text = platform_env(name);
    if (!text)
        return std::nullopt;
    char* end = nullptr;
    long number = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || number <= 0)
        return std::nullopt;
    return static_cast<int>(std::min(number, static_cast<long>(INT_MAX)));
}

void read_env_size(const char* name, int& value)
{
    if (std::optional<int> size = env_size(name))
        value = *size;
}

std::string below_minimum(const char* name, int minimum, const char* unit)
{
    std::optional<int> size = env_size(name);
    if (!size || *size >= minimum)
        return "";
    return std::string(name) + "=" + std::to_string(*size) + " is fewer than the " + std::to_string(minimum) +
           " " + unit + " the game needs";
}

uint8_t clamped_columns(int n)
{
    return static_cast<uint8_t>(std::clamp(n, MIN_COLUMNS, MAX_COLUMNS));
}

uint8_t clamped_lines(int n)
{
    return static_cast<uint8_t>(std::clamp(n, MIN_LINES, MAX_LINES));
}

void use_screen_size(int columns, int lines)
{
    terminal.screen_columns = clamped_columns(columns);
    terminal.screen_lines = clamped_lines(lines);
    set_term_flag(TERM_TALL, terminal.screen_lines >= TALL_LINES);
}

}  // namespace

void read_screen_size()
{
    // Without a terminal to ask, the start-up size stays.
    int columns = terminal.screen_columns;
    int lines = terminal.screen_lines;
    int window_columns = 0;
    int window_lines = 0;
    bool measured = !terminal.sink && platform_terminal_size(window_columns, window_lines);
    if (measured) {
        columns = window_columns;
        lines = window_lines;
    }
    read_env_size("COLUMNS", columns);
    read_env_size("LINES", lines);
    if (terminal.given_columns != 0)
        columns = terminal.given_columns;
    if (terminal.given_lines != 0)
        lines = terminal.given_lines;
    terminal.window_columns = static_cast<int16_t>(measured ? std::clamp(columns, 0, INT16_MAX) : 0);
    terminal.window_lines = static_cast<int16_t>(measured ? std::clamp(lines, 0, INT16_MAX) : 0);
    use_screen_size(columns, lines);
}

std::string given_size_too_small()
{
    // A size on the command line stands above the environment's.
    std::string columns = terminal.given_columns != 0 ? "" : below_minimum("COLUMNS", MIN_COLUMNS, "columns");
    if (!columns.empty() || terminal.given_lines != 0)
        return columns;
    return below_minimum("LINES", MIN_LINES, "lines");
}

void set_screen_width(int n)
{
    terminal.given_columns = clamped_columns(n);
    use_screen_size(n, terminal.screen_lines);
}

void set_screen_height(int n)
{
    terminal.given_lines = clamped_lines(n);
    use_screen_size(terminal.screen_columns, n);
}

// ---- Repainting --------------------------------------------------------------

namespace {

int needed_columns()
{
    return terminal.layout.two_players && !terminal.layout.menus ? TWO_PLAYER_COLUMNS : MIN_COLUMNS;
}

// A cleared screen with the cursor in its top left corner, which becomes
// row 0: after a stop or a resize the old origin is gone, so this is the
// one place that addresses the cursor absolutely.
void start_on_cleared_screen()
{
    attr_normal();
    // The optimised writer's picture of the screen ends with the old layout;
    // it starts again on the cleared screen with the cursor home.
    bool optimised = output_optimised();
    if (optimised) {
        flush_output();
        stop_optimised_output();
    }
    terminal.output += "\033[H\033[2J";
    terminal.cursor_x = 0;
    terminal.cursor_y = 0;
    if (optimised) {
        flush_output();
        start_optimised_output();
    }
    terminal.area = -1;   // the next select_area computes its origin for the new size
    update_margin();
}

// Keys the "Too small" screen answers to, read as raw bytes: nothing can be
// drawn for any other key.
constexpr int QUIT_BYTE = 'q';
constexpr int REDRAW_BYTE = 12;   // Ctrl+L

// Centred on the terminal as it really is, which may be smaller than the
// clamped size the layouts use, one line after the other.
void show_too_small()
{
    TooSmallText text = too_small_text(terminal.window_columns, terminal.window_lines);
    int top = std::max(0, (terminal.window_lines - text.count) / 2);
    for (int i = 0; i < text.count; ++i) {
        const std::string& line = text.lines[static_cast<size_t>(i)];
        int column = std::max(0, (terminal.window_columns - static_cast<int>(line.size())) / 2);
        terminal.output += "\033[" + std::to_string(top + i + 1) + ";" + std::to_string(column + 1) + "H" + line;
    }
    flush_output();
}

// Until the terminal changes again, or Ctrl+L asks for the message again;
// 'q' quits as on every screen, other keys have no screen and are dropped.
void wait_for_screen_event()
{
    while (!platform_take_screen_event()) {
        if (!platform_wait_input(WAIT_NO_LIMIT))
            continue;
        for (int byte = platform_read_byte(); byte >= 0; byte = platform_read_byte()) {
            if (byte == QUIT_BYTE)
                platform_exit(0);
            if (byte == REDRAW_BYTE)
                return;
        }
    }
}

}  // namespace

TooSmallText too_small_text(int columns, int lines)
{
    std::string size = std::to_string(needed_columns()) + "x" + std::to_string(MIN_LINES);
    std::string whole = "Too small: need " + size;
    std::string need = "need " + size;
    if (columns <= 0 || columns >= static_cast<int>(whole.size()))
        return {{whole, ""}, 1};
    if (lines >= 2 && columns >= static_cast<int>(need.size()))
        return {{"Too small:", need}, 2};
    if (columns >= static_cast<int>(need.size()))
        return {{need, ""}, 1};
    return {{size.substr(0, static_cast<size_t>(std::max(1, columns))), ""}, 1};
}

void push_screen_painter(ScreenPainter painter)
{
    if (terminal.painter_count < static_cast<int>(terminal.painters.size()))
        terminal.painters[terminal.painter_count++] = painter;
}

void pop_screen_painter()
{
    if (terminal.painter_count > 0)
        --terminal.painter_count;
}

bool screen_fits()
{
    if (terminal.window_columns == 0 || terminal.window_lines == 0)
        return true;
    return terminal.window_columns >= needed_columns() && terminal.window_lines >= MIN_LINES;
}

void repaint_screen()
{
    read_screen_size();
    for (start_on_cleared_screen(); !screen_fits(); start_on_cleared_screen()) {
        show_too_small();
        wait_for_screen_event();
        read_screen_size();
    }
    for (int i = 0; i < terminal.painter_count; ++i)
        terminal.painters[i]();
    flush_output();
}
