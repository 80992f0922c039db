// "help keys": the keys in effect for every action of the three binding
// sets, the keys no binding changes, and where the bindings are changed.

#include "config/config.h"
#include "keyboard/keyboard.h"

#include <array>

namespace {

struct KeyHelpRow {
    std::string_view action;   // the action's name in the "stdin" section
    BindingCode code;          // of the general set
    std::string_view meaning;  // in British words, adapted to the locale when shown
};

// In the order the file writes the bindings.
constexpr std::array<KeyHelpRow, BINDING_SLOTS> KEY_HELP_ROWS = {{
    {"left", BIND_LEFT, "move left; in menus, change a value"},
    {"right", BIND_RIGHT, "move right; in menus, change a value"},
    {"up", BIND_UP, "rotate; in menus, previous item"},
    {"down", BIND_DOWN, "soft drop; in menus, next item"},
    {"a", BIND_A, "rotate clockwise; in menus, choose"},
    {"b", BIND_B, "rotate anticlockwise; in menus, back"},
    {"rot", BIND_ROT, "rotate in the chosen direction"},
    {"rot-a", BIND_ROT_A, "rotate clockwise"},
    {"rot-b", BIND_ROT_B, "rotate anticlockwise"},
    {"hdrop", BIND_HDROP, "hard drop"},
    {"sdrop", BIND_SDROP, "soft drop"},
}};

struct SetColumn {
    BindingCode bits;
    std::string_view heading;
};
constexpr std::array<SetColumn, BINDING_SETS> SET_COLUMNS = {{
    {0, "single"},
    {BIND_PLAYER1, "player1"},
    {BIND_PLAYER2, "player2"},
}};
constexpr size_t ACTION_WIDTH = 8;
constexpr size_t KEY_WIDTH = 9;   // key names have at most 6 characters

constexpr std::string_view KEY_HELP_HEADING =
    "Keys in effect (single: one-player games and all menus; \"-\": no key):\n";
constexpr std::string_view FIXED_KEYS =
    "\n"
    "Fixed keys:\n"
    "  Enter or p           pause a game or a match; in menus, Enter chooses\n"
    "  Escape or Backspace  leave the game (a game asks first); in menus, back\n"
    "  q                    quit at once, without saving (a game asks first)\n"
    "  Ctrl+L               redraw the screen\n"
    "\n";
constexpr std::string_view WHERE_TO_CHANGE =
    "Change them in the game under Options, Input Setup, or in the [stdin]\n"
    "section of ";

// The text with every word in the locale's form.
std::string in_locale_words(std::string_view text)
{
    std::string out;
    for (;;) {
        size_t space = text.find(' ');
        std::string word(text.substr(0, space));
        adapt_word(word);
        out += word;
        if (space == std::string_view::npos)
            return out;
        out += ' ';
        text.remove_prefix(space + 1);
    }
}

void append_padded(std::string& out, std::string_view text, size_t width)
{
    out += text;
    out.append(width > text.size() ? width - text.size() : 1, ' ');
}

// The name the input setup shows for the key in force, "-" for none.
std::string_view shown_key_name(BindingCode code)
{
    std::string_view name = key_name(code);
    return name.empty() ? "-" : name;
}

void append_key_row(std::string& out, const KeyHelpRow& row)
{
    out += "  ";
    append_padded(out, row.action, ACTION_WIDTH);
    for (const SetColumn& set : SET_COLUMNS)
        append_padded(out, shown_key_name(static_cast<BindingCode>(row.code | set.bits)), KEY_WIDTH);
    out += in_locale_words(row.meaning) + "\n";
}

}  // namespace

void print_key_help(std::string& out)
{
    out += KEY_HELP_HEADING;
    out += "  ";
    append_padded(out, "action", ACTION_WIDTH);
    for (const SetColumn& set : SET_COLUMNS)
        append_padded(out, set.heading, KEY_WIDTH);
    out += "meaning\n";
    for (const KeyHelpRow& row : KEY_HELP_ROWS)
        append_key_row(out, row);
    out += FIXED_KEYS;
    out += WHERE_TO_CHANGE;
    out += config_path();
    out += ".\n";
}
