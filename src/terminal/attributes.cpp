// Attributes, colours and the style codes that name the game's colour uses.

#include "terminal/terminal.h"

namespace {

constexpr int DEFAULT_BG = -1;
constexpr char BRIGHT = '1';   // intensity of set_colours
constexpr char NORMAL = '0';
constexpr int LEVEL_COLOURS = 6;   // the level labels cycle through red..cyan

char digit(int n) { return static_cast<char>('0' + n); }

// Text on a background colour: white on the dark colours, black on the
// light ones, which reads at 3:1 or more on the xterm and the Tango palettes
// whether bold shows bright or not. Black is never bold: many terminals show
// bold black as grey.
void set_text_on(int bg)
{
    bool light_colour = bg == COLOUR_GREEN || bg == COLOUR_YELLOW || bg == COLOUR_CYAN || bg == COLOUR_WHITE;
    if (light_colour)
        set_colours(bg, COLOUR_BLACK, NORMAL);
    else
        set_colours(bg, COLOUR_WHITE, BRIGHT);
}

// The background of a solid block of colour, as set_style draws it.
int block_background(int colour)
{
    if (colour == COLOUR_WHITE && has_term_flag(TERM_LIGHT_BG))
        return COLOUR_BLACK;
    return colour;
}

// Panel labels in the colour of player 1's level; a match has no one level.
void set_level_style()
{
    if (terminal.layout.two_players)
        set_text_on(COLOUR_BLUE);
    else
        set_text_on(terminal.layout.level % LEVEL_COLOURS + 1);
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
            set_colours(DEFAULT_BG, fg, NORMAL);
            attr_reverse();
            return;
        }
        // Cancel a reverse video left over from a block.
        if (bg >= 0)
            attr_normal();
    }
    std::string fg_bytes = {'\033', '[', intensity, ';', '3', digit(fg), 'm'};
    if (has_term_flag(TERM_ZK)) {
        terminal.output += fg_bytes;
        return;
    }
    if (bg < 0) {
        attr_normal();
        terminal.output += fg_bytes;
        return;
    }
    std::string bg_bytes = {'\033', '[', '4', digit(bg), 'm'};
    // Intensity 0 resets every attribute, the background too, so it goes first.
    terminal.output += intensity == NORMAL ? fg_bytes + bg_bytes : bg_bytes + fg_bytes;
}

bool set_block_letter_style(int colour)
{
    // Mono and the reverse-video blocks show a letter already; zk draws no
    // background behind it.
    if (has_term_flag(TERM_MONO | TERM_BLOCK_BG | TERM_ZK))
        return false;
    set_text_on(block_background(colour));
    return true;
}

void set_style(int code)
{
    if (has_term_flag(TERM_MONO)) {
        if (code == STYLE_HEADING)
            attr_bold();
        return;
    }
    bool light = has_term_flag(TERM_LIGHT_BG);
    if (code >= COLOUR_BLACK && code < COLOUR_WHITE) {
        set_colours(code, code, BRIGHT);
        return;
    }
    if (code >= STYLE_TEXT + COLOUR_BLACK && code < STYLE_TEXT + COLOUR_WHITE) {
        set_colours(DEFAULT_BG, code - STYLE_TEXT, BRIGHT);
        return;
    }
    int white_block = light ? COLOUR_BLACK : COLOUR_WHITE;
    switch (code) {
    case STYLE_WHITE_BLOCK: set_colours(white_block, white_block, BRIGHT); break;
    // Bold magenta shows too pale on a light background where bold is bright.
    case STYLE_HEADING: set_colours(DEFAULT_BG, COLOUR_MAGENTA, light ? NORMAL : BRIGHT); break;
    case STYLE_HIGHLIGHT: set_text_on(COLOUR_BLUE); break;
    case STYLE_BG_DOT: set_colours(DEFAULT_BG, light ? COLOUR_CYAN : COLOUR_BLUE, NORMAL); break;
    case STYLE_FRAME: set_colours(DEFAULT_BG, COLOUR_BLUE, NORMAL); break;
    case STYLE_LEVEL_LABELS: set_level_style(); break;
    case STYLE_MARKER: set_colours(DEFAULT_BG, COLOUR_RED, BRIGHT); break;
    case STYLE_MENU_SCREEN: set_text_on(COLOUR_GREEN); break;
    case STYLE_DEFAULT_BOLD: terminal.output += "\033[m\033[1m"; break;
    case STYLE_MENU_BLUE: set_text_on(COLOUR_BLUE); break;
    default: break;
    }
}
