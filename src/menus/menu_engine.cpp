// The menu engine: drawing menus, moving the highlight, running a menu, and
// the two-column step.

#include "keyboard/keyboard.h"
#include "menus/menu_engine.h"
#include "platform/platform.h"
#include "terminal/terminal.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr int MENU_TEXT_STYLE = STYLE_HEADING;         // captions
constexpr int MENU_HIGHLIGHT_STYLE = STYLE_HIGHLIGHT;  // the selected caption in colour

bool is_separator(const char* caption) { return caption[0] == '-'; }

ItemHandler handler_of(const ItemHandler* handlers, int index)
{
    return handlers ? handlers[index] : nullptr;
}

void set_item_attributes(bool selected)
{
    if (!selected)
        set_style(MENU_TEXT_STYLE);
    else if (has_term_flag(TERM_MONO))
        attr_reverse();
    else
        set_style(MENU_HIGHLIGHT_STYLE);
}

// Offset of the item below, stepping over a separator; 0 when there is none.
int step_down(const char* const* captions, int count, int selected)
{
    int d = is_separator(captions[selected + 1]) ? 2 : 1;
    return selected + d < count ? d : 0;
}

// Offset of the item above, stepping over a separator; 0 when there is none.
int step_up(const char* const* captions, int selected)
{
    if (selected == 0)
        return 0;
    int d = is_separator(captions[selected - 1]) ? -2 : -1;
    return selected + d >= 0 ? d : 0;
}

// Redraws only the two captions concerned; values stay as they are.
void move_highlight(const char* const* captions, int16_t& selected, int x, int y, int d)
{
    move_to(x, y);
    draw_menu_item(captions[selected], false);
    move_to(x, y + d);
    selected = static_cast<int16_t>(selected + d);
    draw_menu_item(captions[selected], true);
}

// Offset of a move between the columns, 0 when the key makes none.
int column_crossing(int s, int count, int split, int key)
{
    if (key == KEY_UP && s == split)
        return -1;
    if (key == KEY_TAB && s == count - 1)
        return -s;
    if ((key == KEY_DOWN || key == KEY_TAB) && s == split - 1 && split < count)
        return 1;
    if (key == KEY_RIGHT && s < split && s + split < count)
        return split;
    if (key == KEY_LEFT && s >= split)
        return -split;
    return 0;
}

bool put_choice_word(const char* word, bool highlighted)
{
    if (!highlighted)
        return put_string(word);
    attr_reverse();
    int fitted = put_string(word);
    attr_normal();
    return fitted;
}

// Reads keys until the menu is left, chosen or has to be drawn again.
int read_menu_keys(Menu& menu)
{
    for (;;) {
        int row = menu.y + menu.selected;
        move_to(menu.x, row);
        flush_output();
        KeyCode key = wait_key_forever(READ_GENERAL);
        int r = menu_step(menu.captions, menu.count, menu.selected, menu.x, row, menu.handlers, key);
        if (r == MENU_CANCEL || r == MENU_CHOSEN || r == MENU_REDRAW)
            return r;
    }
}

}  // namespace

void draw_menu_item(const char* caption, bool selected)
{
    if (is_separator(caption)) {
        put_char(' ');
        if (std::strcmp(caption, "-") == 0)
            put_repeat('-', SEPARATOR_WIDTH);
        else
            put_string(caption);
        return;
    }
    set_item_attributes(selected);
    if (selected && has_term_flag(TERM_ZK) && !has_term_flag(TERM_MONO)) {
        // The zk highlight has no background colour, so a star marks the item.
        for (; *caption == ' '; ++caption)
            put_char(' ');
        put_char('*');
    } else {
        put_char(' ');
    }
    put_string(caption);
    put_char(' ');
    attr_normal();
    skip_columns(1);
}

void draw_choice_list(const char* choices, int index)
{
    std::string_view rest = choices;
    for (int i = 0;; ++i) {
        size_t end = rest.find(' ');
        std::string word(rest.substr(0, end));
        if (!put_choice_word(word.c_str(), i == index) || end == std::string_view::npos)
            return;
        put_char(' ');
        rest.remove_prefix(end + 1);
    }
}

void draw_menu(const char* const* captions, int count, int selected, int x, int y,
               const ItemHandler* handlers)
{
    move_to(x, y);
    for (int i = 0; i < count; ++i) {
        draw_menu_item(captions[i], i == selected);
        if (ItemHandler handler = handler_of(handlers, i)) {
            int16_t position = static_cast<int16_t>(i);
            handler(MENU_DRAW_VALUE, position);
        }
        new_line(x);
    }
}

namespace {

// Offset from current to the next caption (wrapping) whose first character
// is the key in upper case; 0 for none.
int find_shortcut(const char* const* captions, int count, int current, int key)
{
    int k = std::toupper(key);
    auto starts_with_key = [&](int i) { return static_cast<unsigned char>(captions[i][0]) == k; };
    for (int d = 1; current + d < count; ++d)
        if (starts_with_key(current + d))
            return d;
    for (int j = 0; j < current; ++j)
        if (starts_with_key(j))
            return j - current;
    return 0;
}

}  // namespace

int menu_step(const char* const* captions, int count, int16_t& selected, int x, int y,
              const ItemHandler* handlers, int key)
{
    key &= MENU_KEY_MASK;
    if (key == KEY_ESC)
        return MENU_CANCEL;
    if (key == KEY_REDRAW) {
        repaint_screen();   // the screen below the menu; the menu follows as a redraw
        return MENU_REDRAW;
    }
    draw_menu_item(captions[selected], true);
    if (ItemHandler handler = handler_of(handlers, selected)) {
        int r = handler(key, selected);
        if (r != MENU_KEY_UNUSED)
            return r == MENU_LEAVE ? MENU_CANCEL : r;
    }
    int d = 0;
    switch (key) {
    case MENU_KEY_A:
    case KEY_ENTER:
        return MENU_CHOSEN;
    case MENU_KEY_B:
    case KEY_BACKSPACE:
        return MENU_CANCEL;
    case MENU_KEY_QUIT:
        // The exit handlers restore the terminal; the configuration is not saved.
        platform_exit(0);
    case KEY_UP:
        d = step_up(captions, selected);
        break;
    case KEY_TAB:
        d = selected == count - 1 ? -selected : step_down(captions, count, selected);
        break;
    case KEY_DOWN:
        if (selected < count - 1) {
            d = step_down(captions, count, selected);
            break;
        }
        [[fallthrough]];
    default:
        d = find_shortcut(captions, count, selected, key);
    }
    if (d != 0)
        move_highlight(captions, selected, x, y, d);
    return MENU_HANDLED;
}

int run_menu(Menu& menu)
{
    // A redraw is the next pass of this loop, never a nested call, so a menu
    // can be drawn again any number of times.
    for (;;) {
        draw_menu(menu.captions, menu.count, menu.selected, menu.x, menu.y, menu.handlers);
        int r = read_menu_keys(menu);
        if (r == MENU_CANCEL)
            return 0;
        if (r == MENU_CHOSEN)
            return menu.selected + 1;
    }
}

int menu_step_two_columns(const char* const* captions, int count, int16_t& selected, int split,
                          int x, int y, const ItemHandler* handlers, int key)
{
    key &= MENU_KEY_MASK;
    if (int d = column_crossing(selected, count, split, key)) {
        draw_menu_item(captions[selected], false);
        selected = static_cast<int16_t>(selected + d);
        return MENU_REDRAW;
    }
    if (selected < split)
        return menu_step(captions, split, selected, x, y, handlers, key);
    int16_t in_column = static_cast<int16_t>(selected - split);
    int r = menu_step(captions + split, count - split, in_column, x, y,
                      handlers ? handlers + split : nullptr, key);
    selected = static_cast<int16_t>(split + in_column);
    return r;
}

int submenu_arrow(int key, int16_t&)
{
    // The backspace puts the arrow right behind the highlighted caption.
    put_string("\b->");
    return key == KEY_RIGHT ? MENU_CHOSEN : 0;
}

int longest_caption(const char* const* captions, int count)
{
    size_t longest = std::strlen(captions[0]);
    for (int i = 1; i < count; ++i)
        longest = std::max(longest, std::strlen(captions[i]));
    return static_cast<int>(longest);
}
