// The options menu: input setup, the terminal switches and the background
// dot. The block style and the tetromino colours have files of their own.

#include "config/config.h"
#include "drawing/drawing.h"
#include "keyboard/keyboard.h"
#include "menus/menus.h"
#include "menus/menus_internal.h"
#include "terminal/terminal.h"

#include <iterator>
#include <string>
#include <string_view>

namespace {

constexpr int OPTIONS_X = 1;
constexpr int OPTIONS_Y = 4;
constexpr int OPTIONS_ITEMS = 8;
constexpr int OPTIONS_BOTTOM = 8;        // content_bottom once the menu is left
constexpr int OPTIONS_DRAWN_BOTTOM = 11; // content_bottom while the menu shows

// Positions of the items that the code tells apart.
enum OptionsItem {
    ITEM_INPUT_SETUP = 0,
    ITEM_TERM_BG = 2,          // the three terminal switches follow in table order
    ITEM_BLOCK_STYLE = 5,
    ITEM_TETROMINO_COLOURS = 7,
};

const char* const INPUT_PLAYERS[] = {"single player", "  player1", "  player2"};
constexpr int INPUT_PLAYER_COUNT = 3;
constexpr int INPUT_POPUP_OFFSET = 14;   // the player list opens right of "Input Setup"

const char* const DOT_CHOICES[] = {"dot", "bullet", "blank"};
const char* const ASCII_DOT_CHOICES[] = {"dot", "blank"};   // no bullet without line drawing
constexpr int DOT_COUNT = static_cast<int>(std::size(DOT_CHOICES));
constexpr int ASCII_DOT_COUNT = static_cast<int>(std::size(ASCII_DOT_CHOICES));

// Keys typed on "Board BG" that stand for another dot than themselves.
constexpr int BGDOT_KEY_NONE = '0';
constexpr int BGDOT_KEY_CENTRED = '~';

// Handler of "Term BG", "Colours", "Line Drawing" and "Block Style".
int options_item_handler(int key, int16_t& index);
void store_bgdot();
void draw_options_menu();   // the menu shown_options_menu points to

const ItemHandler OPTIONS_HANDLERS[OPTIONS_ITEMS] = {
    submenu_arrow, nullptr, options_item_handler, options_item_handler,
    options_item_handler, options_item_handler, bgdot_selector, submenu_arrow,
};

// A caption in the word forms of the locale.
std::string adapted(const char* caption)
{
    std::string word = caption;
    adapt_word(word);
    return word;
}

void open_input_setup(int x, int y)
{
    int c = run_popup_list(INPUT_PLAYERS, INPUT_PLAYER_COUNT, 0, x + INPUT_POPUP_OFFSET, y);
    if (c == 0)
        return;
    // The input setup covers the menu, so the menu is no layer under it.
    pop_screen_painter();
    input_setup_screen(c - 1, x, y);
    push_screen_painter(draw_options_menu);
}

void draw_options_menu()
{
    const Menu& menu = *shown_options_menu;
    draw_menu(menu.captions, menu.count, menu.selected, menu.x, menu.y, menu.handlers);
}

// Acts on a chosen item; false when the menu is to be left.
bool open_chosen_item(int s, int x, int y)
{
    if (s == ITEM_INPUT_SETUP) {
        open_input_setup(x, y);
        return true;
    }
    if (s == ITEM_TETROMINO_COLOURS) {
        tetromino_colours_box(x, y + OPTIONS_ITEMS);   // below the menu
        return true;
    }
    // The separator, chosen through its '-' shortcut, has nothing to open:
    // the menu stays.
    ItemHandler handler = OPTIONS_HANDLERS[s];
    if (!handler)
        return true;
    // Only the terminal switches get here; they do not take Enter, so
    // Enter on them leaves the menu.
    int16_t index = static_cast<int16_t>(s);
    return handler(KEY_ENTER, index) != 0;
}

// The selected entry of the dot list for the live bg_dot.
int bgdot_choice(int count)
{
    if (drawing.bg_dot == DOT_CHAR && count == DOT_COUNT)
        return 1;
    if (drawing.bg_dot == ' ')
        return count - 1;
    return 0;
}

DrawChar bgdot_of_choice(int choice, int count)
{
    if (choice == 0)
        return '.';
    if (choice == count - 1)
        return ' ';
    return DOT_CHAR;
}

DrawChar bgdot_of_key(int key)
{
    if (key == BGDOT_KEY_NONE)
        return ' ';
    if (key == BGDOT_KEY_CENTRED)
        return DOT_CHAR;
    return static_cast<DrawChar>(key);
}

}  // namespace

void options_menu()
{
    const int x = OPTIONS_X;
    const int y = OPTIONS_Y;
    std::string colours = adapted(TERMINAL_OPTIONS[1].caption);
    std::string tetromino_colours = "Tetromino " + adapted("Colours");
    const char* const captions[OPTIONS_ITEMS] = {
        "Input Setup", "-", TERMINAL_OPTIONS[0].caption, colours.c_str(),
        TERMINAL_OPTIONS[2].caption, "Block Style", "Board BG", tetromino_colours.c_str(),
    };
    Menu menu{captions, OPTIONS_ITEMS, 0, x, y, OPTIONS_HANDLERS};
    shown_options_menu = &menu;
    push_screen_painter(draw_options_menu);
    for (;;) {
        int r = run_menu(menu);
        if (r == 0 || !open_chosen_item(r - 1, x, y))
            break;
    }
    pop_screen_painter();
    shown_options_menu = nullptr;
    clear_rect(x, y, 0, OPTIONS_ITEMS);
    set_content_bottom(OPTIONS_BOTTOM);
}

namespace {

int options_item_handler(int key, int16_t& index)
{
    if (index == ITEM_TERM_BG && key == MENU_DRAW_VALUE)
        set_content_bottom(OPTIONS_DRAWN_BOTTOM);
    int r = index == ITEM_BLOCK_STYLE
                ? block_style_selector(key)
                : terminal_option(key, TERMINAL_OPTIONS[index - ITEM_TERM_BG]);
    // The logo shows the new appearance too; the menu is drawn again after it.
    if (r == MENU_REDRAW)
        draw_logo(0, 0);
    return r;
}

}  // namespace

int terminal_option(int key, const TerminalOption& row)
{
    bool set = has_term_flag(row.flag);
    switch (key) {
    case KEY_LEFT: set = false; break;
    case KEY_RIGHT: set = true; break;
    case MENU_KEY_A: set = !set; break;
    case MENU_DRAW_VALUE: break;
    default: return MENU_KEY_UNUSED;
    }
    set_term_flag(row.flag, set);
    draw_choice_list(row.choices, set ? 1 : 0);
    if (key == MENU_DRAW_VALUE)
        return MENU_HANDLED;
    set_option(TERM_SECTION, row.key, set ? row.value_when_set : 1 - row.value_when_set, OPT_INT);
    keep_zk_style_consistent();
    return MENU_REDRAW;
}

int bgdot_selector(int key, int16_t&)
{
    if (is_printable(key)) {
        set_bg_dot(bgdot_of_key(key));
        store_bgdot();
        key = 0;
    }
    bool ascii = has_term_flag(TERM_ASCII);
    const char* const* choices = ascii ? ASCII_DOT_CHOICES : DOT_CHOICES;
    int count = ascii ? ASCII_DOT_COUNT : DOT_COUNT;
    int choice = bgdot_choice(count);
    int old = choice;
    int r = bracket_selector(choices, count, choice, key);
    if (choice != old) {
        set_bg_dot(bgdot_of_choice(choice, count));
        store_bgdot();
    }
    if (r != MENU_HANDLED)
        return r;
    // A sample of the dot right of the value.
    put_char(drawing.bg_dot);
    put_char(' ');
    return MENU_HANDLED;
}

namespace {

void store_bgdot()
{
    char text = static_cast<char>(drawing.bg_dot & STORED_BYTE_MASK);
    set_option(TERM_SECTION, "bgdot", std::string_view(&text, 1), OPT_TEXT4);
}

}  // namespace
