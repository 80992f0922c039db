// The screen size: the terminal's window size, overridden by the
// environment, clamped to what the layouts can use.

#include "platform/platform.h"
#include "terminal/terminal.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace {

constexpr int MIN_COLUMNS = 32;
constexpr int MAX_COLUMNS = 127;
constexpr int MIN_LINES = 20;
constexpr int MAX_LINES = 25;
constexpr int TALL_LINES = 24;   // from here the preview boxes stand above the fields

// A decimal value with optional leading blanks and sign; 0 when the text
// does not start with a number.
void read_env_size(const char* name, int& value)
{
    const char* text = platform_env(name);
    if (!text)
        return;
    long number = std::strtol(text, nullptr, 10);
    value = static_cast<int>(std::clamp(number, static_cast<long>(INT_MIN), static_cast<long>(INT_MAX)));
}

}  // namespace

void read_screen_size()
{
    // Without a terminal to ask, the start-up size stays.
    int columns = terminal.screen_columns;
    int lines = terminal.screen_lines;
    int window_columns = 0;
    int window_lines = 0;
    if (platform_terminal_size(window_columns, window_lines)) {
        columns = window_columns;
        lines = window_lines;
    }
    read_env_size("COLUMNS", columns);
    read_env_size("LINES", lines);
    set_screen_width(columns);
    set_screen_height(lines);
}

void set_screen_width(int n)
{
    terminal.screen_columns = static_cast<uint8_t>(std::clamp(n, MIN_COLUMNS, MAX_COLUMNS));
}

void set_screen_height(int n)
{
    terminal.screen_lines = static_cast<uint8_t>(std::clamp(n, MIN_LINES, MAX_LINES));
    set_term_flag(TERM_TALL, terminal.screen_lines >= TALL_LINES);
}
