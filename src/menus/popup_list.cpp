// Pop-up lists and the bracketed value selector that opens them.

#include "drawing/drawing.h"
#include "keyboard/keyboard.h"
#include "menus/menu_engine.h"
#include "platform/platform.h"
#include "terminal/terminal.h"

#include <cstring>

namespace {

// Where a pop-up stands: its top-left frame corner and the longest entry.
struct PopupPlace {
    // Column of the frame's left edge; run_popup_list may move y up to fit the screen but leaves x
    // as given.
    int x;
    int y;
    // Length of the longest caption; the frame is two cells wider to hold it between its borders.
    int width;
};

// Draws the whole frame and every entry in reverse video, one entry per row starting one cell
// inside the top-left corner.
void draw_popup(const char* const* choices, int count, int selected, const PopupPlace& place)
{
    attr_reverse();
    draw_box(place.x, place.y, place.width + 2, count + 2, nullptr);
    move_to(place.x + 1, place.y + 1);
    for (int i = 0; i < count; ++i) {
        draw_popup_entry(choices[i], i == selected, place.width);
        new_line(place.x + 1);
    }
}

// Redraws only the two rows that change, the old entry plain and then the new one highlighted; to
// must lie in 0..count-1.
void move_popup_selection(const char* const* choices, int& selected, int to, const PopupPlace& place)
{
    move_to(place.x + 1, place.y + 1 + selected);
    draw_popup_entry(choices[selected], false, place.width);
    selected = to;
    move_to(place.x + 1, place.y + 1 + selected);
    draw_popup_entry(choices[selected], true, place.width);
}

void close_popup(int count, const PopupPlace& place)
{
    clear_rect(place.x, place.y, place.width + 2, count + 2);
}

// The entry a key moves the selection to; the same entry when it moves nowhere.
int popup_target(int key, int selected, int count)
{
    // Up and Down stop at the ends, while Tab wraps: with 3 entries, Tab on entry 2 goes to 0.
    switch (key) {
    case KEY_UP: return selected > 0 ? selected - 1 : selected;
    case KEY_DOWN: return selected < count - 1 ? selected + 1 : selected;
    case KEY_TAB: return selected == count - 1 ? 0 : selected + 1;
    default: return selected;
    }
}

// Pads the value to the longest caption so the brackets keep one width, e.g. "dot" among "dot",
// "bullet" and "blank" shows as "[dot   ] ".
void show_bracketed(const char* const* choices, int count, int index)
{
    put_char('[');
    put_string(choices[index]);
    put_repeat(' ', longest_caption(choices, count) - static_cast<int>(std::strlen(choices[index])));
    put_string("] ");
}

}  // namespace

void draw_popup_entry(const char* caption, bool selected, int width)
{
    // Each step needs two leading spaces, so "  player1" puts out one space in reverse video and
    // then highlights " player1".
    if (selected) {
        // Indented entries keep their indent in the pop-up's reverse video.
        for (; caption[0] == ' ' && caption[1] == ' '; ++caption, --width)
            put_char(' ');
        attr_normal();
    }
    put_string(caption);
    // Adds at most one space, not padding up to width.
    if (static_cast<int>(std::strlen(caption)) < width)
        put_char(' ');
    // Gives the rest of the pop-up its reverse video back.
    if (selected)
        attr_reverse();
}

int run_popup_list(const char* const* choices, int count, int selected, int x, int y)
{
    PopupPlace place{x, y, longest_caption(choices, count)};
    // Moves the pop-up up until its bottom frame row is on screen.
    while (is_off_screen(0, place.y + count + 1))
        --place.y;
    draw_popup(choices, count, selected, place);
    for (;;) {
        move_to(place.x, place.y + 1 + selected);
        flush_output();
        int key = wait_key_forever(READ_GENERAL) & MENU_KEY_MASK;
        switch (key) {
        // Right does nothing here instead of closing the list as other keys do.
        case KEY_RIGHT:
            break;
        case KEY_REDRAW:
            repaint_screen();   // the screen and the menu below; the pop-up over them
            draw_popup(choices, count, selected, place);
            break;
        case KEY_UP:
        case KEY_DOWN:
        case KEY_TAB:
            if (int to = popup_target(key, selected, count); to != selected)
                move_popup_selection(choices, selected, to, place);
            break;
        case MENU_KEY_A:
        case KEY_ENTER:
            close_popup(count, place);
            // Returns a 1-based entry so that 0 can mean the list was left with no choice.
            return selected + 1;
        case MENU_KEY_QUIT:
            platform_exit(0);
        default:
            close_popup(count, place);
            return 0;
        }
    }
}

int bracket_selector(const char* const* choices, int count, int& index, int key)
{
    // Left and Right clamp at the ends without wrapping and then draw the new value; keys not
    // listed return MENU_KEY_UNUSED and draw nothing.
    switch (key) {
    case MENU_DRAW_VALUE:
        break;
    case KEY_LEFT:
        if (index > 0)
            --index;
        break;
    case KEY_RIGHT:
        if (index < count - 1)
            ++index;
        break;
    case MENU_KEY_A:
    case KEY_ENTER: {
        // The pop-up opens where the value starts, its first row on the item's row.
        int px = 0;
        int py = 0;
        get_cursor(px, py);
        // A result of 0 keeps the index as it was.
        if (int r = run_popup_list(choices, count, index, px, py))
            index = r - 1;
        move_to(px, py);
        // The pop-up has cleared cells over other items, so the whole menu must be drawn again.
        return MENU_REDRAW;
    }
    default:
        return MENU_KEY_UNUSED;
    }
    show_bracketed(choices, count, index);
    return MENU_HANDLED;
}
