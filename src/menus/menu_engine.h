#pragma once
// The menu engine that every screen of menus/ is built on.
//
// A menu is a vertical list of captions drawn downwards from a screen
// position (area coordinates), one of them highlighted. A caption whose first
// character is '-' is a separator: drawn, but never selected (the caption "-"
// alone is a line of SEPARATOR_WIDTH dashes). An item may have a handler that
// shows a value right of its caption and may take keys before the engine
// does. The engine keeps no state between calls: the selected index lives in
// the caller's Menu record, and the values live wherever the handlers keep
// them. Keys are read with READ_GENERAL, so the menu bindings apply; only the
// low 8 bits of a key code are used.
//
// A choice string is one string of words separated by single spaces, such
// as "0 1 2 3 4 5 6 7 8 9" or "left right -handed".

#include "keyboard/keyboard.h"

#include <cstdint>

enum MenuResult : int {
    MENU_CANCEL = 0,    // leave the menu without a choice
    MENU_HANDLED = 1,   // the key was used (or ignored); keep reading keys
    MENU_CHOSEN = 2,    // the selected item is chosen
    MENU_REDRAW = 3,    // draw the whole menu again; two-column step: the selection changed column
};

// Menu keys besides the KeyCodes of the keyboard: the actions "a" and "b"
// of the menu bindings, and the letter that ends the program.
constexpr int MENU_KEY_A = BIND_A;
constexpr int MENU_KEY_B = BIND_B;
constexpr int MENU_KEY_QUIT = KEY_QUIT;
constexpr int MENU_KEY_MASK = 0xFF;   // menus use only the low 8 bits of a key code

constexpr int SEPARATOR_WIDTH = 16;   // dashes of the separator caption "-"
constexpr int MENU_DRAW_VALUE = 0;    // the key with which a handler is asked to draw its value
constexpr int MENU_KEY_UNUSED = 0;    // a handler result: the engine handles the key
constexpr int MENU_LEAVE = 27;        // a handler result that leaves the menu as Escape does

// An item's handler. key is a key code reduced to its low 8 bits, or
// MENU_DRAW_VALUE to draw the value at the cursor (just right of the
// caption). index refers to the item's own position while the menu is drawn,
// to the menu's selected index while a key is handled. Returns
// MENU_KEY_UNUSED, MENU_LEAVE, or a MenuResult that the key step passes on.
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
int longest_caption(const char* const* captions, int count);   // at least the first one's length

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
