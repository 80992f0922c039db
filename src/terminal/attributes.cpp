// Attributes, colours and the style codes that name the game's colour uses.

#include "game/game.h"
#include "terminal/terminal.h"

namespace {

constexpr int DEFAULT_BG = -1;
constexpr int BLUE = 4;
constexpr int YELLOW = 3;
constexpr int WHITE = 7;

char digit(int n) { return static_cast<char>('0' + n); }

// Style 12: panel labels in the colour of player 1's level.
void set_level_style()
{
    if (is_two_player_game()) {
        set_colours(BLUE, YELLOW, '1');
        return;
    }
    int level = current_game ? current_game->players[0].level : 0;
    int bg = level % 6 + 1;
    set_colours(bg, bg == 6 ? WHITE : YELLOW, '1');
}

}  // namespace

void attr_normal() { terminal.output += "\033[m"; }
void attr_reverse() { terminal.output += "\033[7m"; }
void attr_underline() { terminal.output += "\033[4m"; }

void attr_bold()
{
    if (has_term_flag(TERM_MONO) && has_term_flag(TERM_ZK))
        return;
    terminal.output += "\033[1m";
}

void set_colours(int bg, int fg, char intensity)
{
    if (has_term_flag(TERM_BLOCK_BG)) {
        // A solid block becomes reverse video of its colour.
        if (bg == fg) {
            set_colours(DEFAULT_BG, fg, '0');
            attr_reverse();
            return;
        }
        // Cancel a reverse video left over from a block.
        if (bg >= 0)
            attr_normal();
    }
    if (!has_term_flag(TERM_ZK)) {
        if (bg >= 0)
            terminal.output += {'\033', '[', '4', digit(bg), 'm'};
        else
            attr_normal();
    }
    terminal.output += {'\033', '[', intensity, ';', '3', digit(fg), 'm'};
}

void set_style(int code)
{
    if (has_term_flag(TERM_MONO)) {
        if (code == 8)
            attr_bold();
        return;
    }
    bool light = has_term_flag(TERM_LIGHT_BG);
    if (code >= 0 && code <= 6) {
        set_colours(code, code, '1');
        return;
    }
    if (code >= 16 && code <= 22) {
        set_colours(DEFAULT_BG, code - 16, '1');
        return;
    }
    switch (code) {
    case 7: set_colours(light ? 0 : WHITE, light ? 0 : WHITE, '1'); break;
    case 8: set_colours(DEFAULT_BG, 5, '1'); break;
    case 9: set_colours(BLUE, WHITE, '1'); break;
    case 10: set_colours(DEFAULT_BG, light ? 6 : BLUE, '0'); break;
    case 11: set_colours(DEFAULT_BG, BLUE, '0'); break;
    case 12: set_level_style(); break;
    case 13: set_colours(DEFAULT_BG, 1, '1'); break;
    case 14: set_colours(2, YELLOW, '1'); break;
    case 23: terminal.output += "\033[m\033[1m"; break;
    case 24: set_colours(BLUE, YELLOW, '1'); break;
    default: break;
    }
}
