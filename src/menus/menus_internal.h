#pragma once
// What the screens of menus/ share among themselves: the menus' globals and
// the pieces one screen opens from another. Some single-screen pieces are
// declared here as well because the menu tests drive them directly.

#include "menus/menu_engine.h"
#include "terminal/terminal.h"

#include <array>
#include <cstdint>

// Menu globals: the player whose values the item handlers change, 0 for the
// single player, 1 or 2 in the two-player setup.
inline int16_t edit_player = 0;

// Which custom block character the next key typed on "Block Style" sets.
enum CustomBlockStep : int8_t {
    CUSTOM_LEFT_HALF = 0,
    CUSTOM_RIGHT_HALF = 1,
    CUSTOM_LINE_DRAWING = 2,   // an 'a' may make both halves line drawing
};
inline int8_t custom_block_step = CUSTOM_LEFT_HALF;

// Where the input setup screen stands while it shows, so a repaint can
// draw it again: its player and its top left corner.
struct InputSetupPlace {
    int player;
    int x;
    int y;
};
inline InputSetupPlace input_setup_place{};

// The box a new highscore shows over the game, so a repaint can draw it
// again: its top left corner and, while the name is entered, the two
// message lines; with no message it is the table box around rank_end.
struct HighscoreBoxPlace {
    int x;
    int y;
    const char* first;
    const char* second;
    int rank_end;
};
inline HighscoreBoxPlace highscore_box_place{};

// The options menu while it shows, so a repaint can draw it again under a
// pop-up or the tetromino colours box; null while it does not.
inline const Menu* shown_options_menu = nullptr;

// ---- Game setup ----------------------------------------------------------------
//
// The game setup edits the start level, garbage height, rotation direction,
// rotation system and soft-drop speed in the Player records of current_game;
// they reach the store only when a game is started from it. The stored root
// option "mode" holds the game flags: 1 one player, GAME_TWO_PLAYERS,
// GAME_B_TYPE.

// Results of game_setup_menu besides 0 (left) and 1 (values saved, start).
constexpr int SETUP_INPUT = 4;   // "Input Setup" chosen in the one-player menu

// 0 left, SETUP_INPUT, or 1 when the values were stored and the game starts.
int game_setup_menu(int selected, int x, int y);

// ---- Input setup ---------------------------------------------------------------
//
// One player's key bindings on one screen: the six keys menus and games share
// (" Up", "Dwn", "Lft", "Rgt", "  A", "  B") in the left column and the five
// game actions in the right one, each with the name of its key. The
// highlighted row captures the next key press: a key it may take becomes its
// binding, Escape removes it, and the keys it may not take move between rows;
// Enter leaves. Bindings change at once; the configuration file gets them at
// its next write.

constexpr int BINDING_ROW_COUNT = 11;

// The whole screen for player 0 (single player), 1 or 2, drawn from (x, y);
// its twelve lines are blank again on return.
void input_setup_screen(int player, int x, int y);
// Captures keys for the rows drawn from (x, y) until it is left: MENU_CHOSEN
// after Enter, MENU_CANCEL for nothing a key press can give in practice.
int binding_editor(int player, int x, int y);

// ---- Game over and name entry ------------------------------------------------
//
// A one-player game ends in a "GAME OVER" box, or, for a score that enters
// the highscore table, in a "CONGRATULATIONS!" box with a name entry whose
// entry is saved at once. Both offer "Play again" and "Exit"; "Exit" ends the
// program with status 0 and saves nothing more.
//
// The name buffer holds NAME_LENGTH Latin-1 characters and a NUL; blanks at
// its end are not part of the name. The name cursor is 0..6 on a character,
// or SAVE_POSITION when the Save button has the focus.

constexpr int NAME_LENGTH = 7;
constexpr int SAVE_POSITION = 7;
using NameBuffer = std::array<char, NAME_LENGTH + 1>;

// The name entry box and, once saved, the table around the new entry: 0 or 1.
int congratulations_screen(const char* const* choices);
// The menu of the two choices at (x, y): 1 "Play again", 0 left.
int game_over_choices(const char* const* choices, int x, int y);
// Results of name_entry.
enum NameEntryResult : int {
    NAME_LEFT = 0,          // Escape
    NAME_SAVE = 1,          // Enter on the name: save it
    NAME_PLAY_AGAIN = 2,    // "Play again" without saving
};

int name_entry(NameBuffer& name, const char* const* choices, int x, int y);
// The two message lines of the highscore box, kept in highscore_box_place
// for a repaint and drawn over the lines they replace.
void show_box_message(const char* first, const char* second);
// Applies one key to the name at cursor; the new cursor.
int edit_name_char(NameBuffer& name, int cursor, int key);
// The name's cells from the screen cursor on, the one at cursor in reverse video.
void draw_name_field(const NameBuffer& name, int cursor);
void draw_save_button(bool highlighted);   // "[ Save ]", reversed or coloured when highlighted

// ---- Options and appearance ---------------------------------------------------
//
// Every change reaches the live state (terminal flags, block_chars, bg_dot,
// piece_colours) and section "term" of the store at once.
//
// Section "term" "block": absent for the default style, -1 "zk", -2
// "zk-bg", "[]b" "brackets", anything else a custom block: right after
// set_block_style the character alone (" b" behind it with TERM_BLOCK_BG),
// after store_custom_block three characters: the two halves (STORED_BLANK for a
// blank first half) and 'a' for line-drawing letters, 'b' for TERM_BLOCK_BG
// or '_'. "bgdot": the low byte of bg_dot ('~' for DOT_CHAR, ' ' for none).

constexpr DrawChar STORED_BYTE_MASK = 0xFF;   // the byte of a DrawChar that section "term" keeps

// A terminal switch: the flag, its two choice words (the second one shown
// when the flag is set), its key in section "term" and the value stored
// for a set flag (a clear flag stores the other of 0 and 1).
struct TerminalOption {
    const char* caption;
    uint16_t flag;
    const char* choices;
    const char* key;
    int value_when_set;
};

inline constexpr std::array<TerminalOption, 3> TERMINAL_OPTIONS = {{
    {"Term BG", TERM_LIGHT_BG, "black white", "bg", 1},
    {"Colours", TERM_MONO, "16 mono", "color", 0},
    {"Line Drawing", TERM_ASCII, "UTF-8 ASCII", "drawing", 1},   // Unicode line drawing or ASCII
}};

// The block styles by index, as the "Block Style" list names them.
enum BlockStyle : int { STYLE_DEFAULT, STYLE_ZK, STYLE_ZK_BG, STYLE_BRACKETS, STYLE_CUSTOM };

// Left clears, Right sets, A inverts the row's flag: 0 key not used, 1 drawn,
// MENU_REDRAW after a change.
int terminal_option(int key, const TerminalOption& row);
int block_style_index();                  // BlockStyle of the live settings
// The "Block Style" value: the style list, or a typed key defines a custom block.
int block_style_selector(int key);
void set_block_style(int style, int c);   // c 0: from the list (custom gives 'X')
// Handler of "Board BG": "dot", "bullet" (not in ASCII), "blank", or a typed character.
int bgdot_selector(int key, int16_t& index);
// The box of the seven tetromino colours at (x, y), until Enter or Escape.
void tetromino_colours_box(int x, int y);
// Handler of a tetromino's colour; index 0..6 in the order I J L O S T Z.
int piece_colour_handler(int key, int16_t& index);
