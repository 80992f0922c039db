#pragma once
// Inside frame/: the command line, read once at start-up after the
// configuration file. It reaches into every subsystem (game and terminal
// options, the printed highscore list, the key help), which is why it lives
// with the program frame at the top rather than with the store.

#include <optional>
#include <string>
#include <string_view>

// Each word after the program path is an option, with an argument after "="
// or in the next word: -level 9, --level=9, /level 9 and level 9 are the
// same. Game options and terminal options change the store (and so reach the
// file at the next save); "width"/"height" and "nomenu" change only this
// run. Help, the version and the printed highscore list end the program with
// status 0, a bad option with status 1 after its message; both through
// platform_exit, so the exit handlers run.

// An option's argument: none, or a view into the command-line word.
using OptionArgument = std::optional<std::string_view>;

void parse_command_line(const char* const* words, int count);
// Game options first, then the option table; an option no one takes ends
// the program.
void handle_option(std::string_view option, OptionArgument argument);
// 1 when it took the option, 0 when it is no game option (or "height" out
// of the garbage range, which is the screen height).
int handle_game_option(std::string_view option, OptionArgument argument);
// Alternatives separated by "|"; "[wh]" matches a one-character option
// among the bracketed ones, any other alternative the whole option.
int option_matches(std::string_view option, std::string_view pattern);
// The decimal number after leading white space, as 16 bits; -1 when there
// is no argument or it does not start with a digit.
int16_t parse_number(OptionArgument argument);
// Prints "<kind> argument for option "<option>".  <second line>" and ends
// the program with status 1.
[[noreturn]] void option_error(std::string_view kind, std::string_view option,
                               std::string_view second_line);

// Help texts: "game", "term", "keys", or anything else (or none) for the
// general help.
std::string help_text(OptionArgument argument);
[[noreturn]] void print_help(OptionArgument argument);  // prints help_text, status 0
// Appends each line of text with print_help_line, an empty line as a bare
// line feed; a line feed at the very end adds no empty line.
void print_help_block(std::string& out, int column, std::string_view argument,
                      std::string_view text);
// "  -OPTION " padded to column (a line feed first when it is wider), then
// the description after the tab with "%s" filled in, then "."; a line
// without a tab is printed after "  -" as it is.
void print_help_line(std::string& out, std::string_view line, int column,
                     std::string_view argument);
