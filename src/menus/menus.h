#pragma once
// Menus and screens.
//
// Menu engine: a menu is a vertical list of captions drawn downwards from a
// screen position (area coordinates), one of them highlighted. A caption
// whose first character is '-' is a separator: drawn, but never selected
// (the caption "-" alone is a line of SEPARATOR_WIDTH dashes). An item may
// have a handler that shows a value right of its caption and may take keys
// before the engine does. The engine keeps no state between calls: the
// selected index lives in the caller's Menu record, and the values live
// wherever the handlers keep them. Keys are read with READ_GENERAL, so the
// menu bindings apply; only the low 8 bits of a key code are used.
//
// A choice string is one string of words separated by single spaces, such
// as "0 1 2 3 4 5 6 7 8 9" or "left right -handed".

#include "terminal/terminal.h"

#include <array>
#include <cstdint>

enum MenuResult : int {
    MENU_CANCEL = 0,    // leave the menu without a choice
    MENU_HANDLED = 1,   // the key was used (or ignored); keep reading keys
    MENU_CHOSEN = 2,    // the selected item is chosen
    MENU_REDRAW = 3,    // draw the whole menu again; two-column step: the selection changed column
};

// Menu keys besides the KeyCodes of the keyboard: the actions "a" and "b"
// of the menu bindings, and the letter that ends the program.
constexpr int MENU_KEY_A = 5;
constexpr int MENU_KEY_B = 6;
constexpr int MENU_KEY_QUIT = 'q';

constexpr int SEPARATOR_WIDTH = 16;   // dashes of the separator caption "-"
constexpr int MENU_LEAVE = 27;        // a handler result that leaves the menu as Escape does

// An item's handler. key is a key code reduced to its low 8 bits, or 0 to
// draw the value at the cursor (just right of the caption). index refers to
// the item's own position while the menu is drawn, to the menu's selected
// index while a key is handled. Returns 0 when the key was not used (the
// engine handles it), MENU_LEAVE, or a MenuResult that the key step passes on.
using ItemHandler = int (*)(int key, int16_t& index);

// A running menu. handlers may be null, and so may each of its entries.
struct Menu {
    const char* const* captions;
    int16_t count;
    int16_t selected;                 // 0-based
    int16_t x;                        // column and row of the first caption
    int16_t y;
    const ItemHandler* handlers;
};

// Draws one caption at the cursor with a cell before and after it in the
// item's attributes, and leaves the cursor where a value starts.
void draw_menu_item(const char* caption, bool selected);
// Draws a choice string at the cursor, word number index in reverse video.
void draw_choice_list(const char* choices, int index);
// Draws every item on consecutive rows from (x, y), values included.
void draw_menu(const char* const* captions, int count, int selected, int x, int y,
               const ItemHandler* handlers);
// Offset from current to the next caption (wrapping) whose first character
// is the key in upper case; 0 for none.
int find_shortcut(const char* const* captions, int count, int current, int key);
// Applies one key to a one-column menu; the cursor stands on the selected
// caption at (x, y). Returns a MenuResult or a handler's own result.
int menu_step(const char* const* captions, int count, int16_t& selected, int x, int y,
              const ItemHandler* handlers, int key);
// Runs a menu until it is left (0) or an item is chosen (its index + 1).
int run_menu(Menu& menu);
// menu_step for a menu whose first split captions form the left column and
// the rest the right column. MENU_REDRAW: the selection crossed to the other
// column; the caller moves there and draws it selected.
int menu_step_two_columns(const char* const* captions, int count, int16_t& selected, int split,
                          int x, int y, const ItemHandler* handlers, int key);
// Handler of a caption that opens a further screen: an arrow behind the
// caption; Right chooses the item as Enter does.
int submenu_arrow(int key, int16_t& index);
int longest_caption(const char* const* captions, int count);
// A framed pop-up list in reverse video with its top-left corner at (x, y),
// raised to fit the screen. Returns 0 when left, else the chosen index + 1;
// leaves blanks where it stood.
int run_popup_list(const char* const* choices, int count, int selected, int x, int y);
// One entry of a pop-up list, width being the longest entry's length.
void draw_popup_entry(const char* caption, bool selected, int width);
// Body of a handler whose value is one of count choices, shown as
// "[choice] " padded to the longest choice. Left and Right step the index,
// A and Enter open a pop-up list of the choices (then MENU_REDRAW).
int bracket_selector(const char* const* choices, int count, int& index, int key);

// ---- Game over, name entry and the highscore screens -----------------------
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

// The end of a one-player game: 1 to play again, 0 back to the game setup.
int game_over_screen();
// The name entry box and, once saved, the table around the new entry: 0 or 1.
int congratulations_screen(const char* const* choices);
// 0 Escape, 1 save the name, 2 "Play again" without saving.
int name_entry(NameBuffer& name, const char* const* choices, int x, int y);
// Applies one key to the name at cursor; the new cursor.
int edit_name_char(NameBuffer& name, int cursor, int key);
void draw_name_field(const NameBuffer& name, int cursor);
void draw_save_button(bool highlighted);
// The menu of the two choices at (x, y): 1 "Play again", 0 left.
int game_over_choices(const char* const* choices, int x, int y);
// The table box around the player's rank, then the choices: 0 or 1.
int highscore_table_screen(const char* const* choices, int x, int y);
// The five ranks up to rank k (the first five when k < 5), stopping at an
// empty entry.
void draw_score_window(int x, int y, int k);
// The whole table for the main menu, until a key is pressed.
void show_highscores();

// ---- Main menu and game setup ------------------------------------------------
//
// The main menu starts one- or two-player games, switches the stored mode
// between A-type and B-type and leads to the options and the highscores. The
// game setup edits the start level, garbage height, rotation direction,
// rotation system and soft-drop speed in the Player records of current_game;
// they reach the store only when a game is started from it. The stored root
// option "mode" holds the game flags: 1 one player, GAME_TWO_PLAYERS,
// GAME_B_TYPE.

constexpr std::array<uint8_t, 5> SOFTDROP_SPEEDS = {1, 2, 3, 5, 20};  // rows per soft drop

// Results of game_setup_menu besides 0 (left) and 1 (values saved, start).
constexpr int SETUP_INPUT = 4;   // "Input Setup" chosen in the one-player menu

// Menu globals: the player whose values the item handlers change, 0 for the
// single player, 1 or 2 in the two-player setup.
inline int16_t edit_player = 0;

void reset_menus();

// 0 leave, 1 or 2 a one- or two-player game chosen, 5 options, 6 highscores;
// previous is the result of the last call, whose item stays highlighted.
int run_main_menu(int previous);
// 1 start playing, 0 back to the main menu.
int run_game_setup();
// 0 left, SETUP_INPUT, or 1 when the values were stored and the game starts.
int game_setup_menu(int selected, int x, int y);
// Both players' setup blocks on one screen: 0 left, 1 start.
int two_player_setup(const char* const* captions, const ItemHandler* handlers, int x, int y);
int mode_selector(int key, int16_t& index);
int level_selector(int key, int16_t& index);
int height_selector(int key, int16_t& index);
int rotate_selector(int key, int16_t& index);
int rotation_system_selector(int key, int16_t& index);
int softdrop_selector(int key, int16_t& index);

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

// The binding code of a row for the player in edit_player.
uint16_t binding_action(int row);
// The whole screen for player 0 (single player), 1 or 2, drawn from (x, y);
// its twelve lines are blank again on return.
void input_setup_screen(int player, int x, int y);
// Captures keys for the rows drawn from (x, y) until it is left: MENU_CHOSEN
// after Enter, MENU_CANCEL for nothing a key press can give in practice.
int binding_editor(int player, int x, int y);
void draw_input_hint(int x, int y);
// Every row's key name, blank-padded, so a removed binding disappears.
void draw_binding_names(int x, int y);
// Moves the cursor to the row's caption; returns its column.
int binding_cursor(int x, int y, int row);

// ---- Options and appearance ---------------------------------------------------
//
// The options menu gathers the settings not tied to a game: the input setup
// of any player, the terminal switches (background, colours, line drawing),
// the block style, the playfield's background dot and the tetromino colours.
// Every change reaches the live state (terminal flags, block_chars, bg_dot,
// piece_colours) and section "term" of the store at once.
//
// Section "term" "block": absent for the default style, -1 "zk", -2
// "zk-bg", "[]b" "brackets", anything else a custom block: right after
// set_block_style the character alone (" b" behind it with TERM_BLOCK_BG),
// after store_custom_block three characters: the two halves (STORED_BLANK for a
// blank first half) and 'a' for line-drawing letters, 'b' for TERM_BLOCK_BG
// or '_'. "bgdot": the low byte of bg_dot ('~' for DOT_CHAR, ' ' for none).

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
    {"Line Drawing", TERM_ASCII, "CP437 ASCII", "drawing", 1},
}};

// The block styles by index, as the "Block Style" list names them.
enum BlockStyle : int { STYLE_DEFAULT, STYLE_ZK, STYLE_ZK_BG, STYLE_BRACKETS, STYLE_CUSTOM };
inline constexpr std::array<const char*, 5> BLOCK_STYLE_NAMES = {
    "default", "zk", "zk-bg", "brackets", "custom",
};

// Which custom block character the next key typed on "Block Style" sets:
// 0 the left half, 1 the right half, 2 an 'a' may make both line drawing.
inline int8_t custom_block_step = 0;

void options_menu();
// Handler of "Term BG", "Colours", "Line Drawing" and "Block Style".
int options_item_handler(int key, int16_t& index);
// Left clears, Right sets, A inverts the row's flag: 0 key not used, 1 drawn,
// MENU_REDRAW after a change.
int terminal_option(int key, const TerminalOption& row);
int block_style_index();                  // BlockStyle of the live settings
int block_style_selector(int key);
void set_block_style(int style, int c);   // c 0: from the list (custom gives 'X')
void type_block_char(int style, int key);
void store_custom_block();
// Handler of "Board BG": "dot", "bullet" (not in ASCII), "blank", or a typed character.
int bgdot_selector(int key, int16_t& index);
void store_bgdot();
// The box of the seven tetromino colours at (x, y), until Enter or Escape.
void tetromino_colours_box(int x, int y);
// Handler of a tetromino's colour; index 0..6 in the order I J L O S T Z.
int piece_colour_handler(int key, int16_t& index);
