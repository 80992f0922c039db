// The name entry of a new highscore: a seven-character field, a Save button
// and the two choices below them.

#include "keyboard/keyboard.h"
#include "menus/menus_internal.h"
#include "platform/platform.h"
#include "terminal/terminal.h"

#include <string_view>

namespace {

// Focus of the name entry: the name field, or a choice on row y + focus.
constexpr int FOCUS_NAME = 0;
constexpr int FOCUS_PLAY_AGAIN = 2;
constexpr int FOCUS_EXIT = 3;
constexpr int FOCUS_CHOSE_PLAY_AGAIN = -1;   // no focus: "Play again" was taken
constexpr int CHOICE_COUNT = 2;

constexpr int SAVE_BUTTON_GAP = 3;    // columns between the name and the button
constexpr int FIELD_STYLE = STYLE_HIGHLIGHT;    // the name's characters
constexpr int SAVE_STYLE = STYLE_MENU_SCREEN;   // the highlighted button
constexpr int SAVE_BRACKET_STYLE = COLOUR_BLUE; // a solid blue cell
constexpr int SAVE_WORD_STYLE = STYLE_MENU_BLUE;

// Letters step through the alphabet; every other name character steps to its
// neighbour in this string, which also links 'Z' and space back to 'A'.
constexpr std::string_view NAME_CYCLE = "Z.!?-0123456789 A";

// Latin-1 capitals Å Ä Ö Ü and their small forms, in the same order.
constexpr std::string_view ACCENTED_CAPITALS = "\xC5\xC4\xD6\xDC";
constexpr std::string_view ACCENTED_SMALL = "\xE5\xE4\xF6\xFC";

// A UTF-8 terminal sends the accented letters as a lead byte 0xC3 and a
// continuation byte; together they name the Latin-1 character 0xC0..0xFF.
constexpr int UTF8_LATIN1_LEAD = 0xC3;
constexpr int UTF8_TAG_BITS = 0xC0;          // the top two bits of a byte
constexpr int UTF8_CONTINUATION_TAG = 0x80;  // 10xxxxxx
constexpr int UTF8_PAYLOAD_BITS = 0x3F;      // the six bits a continuation byte carries
constexpr int LATIN1_FROM_C3 = 0xC0;         // the Latin-1 byte of C3 80

bool is_continuation_byte(int byte) { return (byte & UTF8_TAG_BITS) == UTF8_CONTINUATION_TAG; }

int read_key_byte() { return wait_key_forever(READ_GENERAL) & MENU_KEY_MASK; }

// The next key's low 8 bits, an accented letter as its Latin-1 byte. A lead
// byte without a continuation is dropped.
int read_name_key()
{
    int key = read_key_byte();
    while (key == UTF8_LATIN1_LEAD) {
        int next = read_key_byte();
        if (is_continuation_byte(next))
            return LATIN1_FROM_C3 | (next & UTF8_PAYLOAD_BITS);
        key = next;
    }
    return key;
}

bool is_blank(char c) { return c == ' '; }

// The name character a typed key stands for, 0 for none.
char name_character(int key)
{
    if (key >= 'a' && key <= 'z')
        return static_cast<char>(key - 'a' + 'A');
    char c = static_cast<char>(key);
    bool taken_as_is = (key >= 'A' && key <= 'Z') || NAME_CYCLE.find(c) != std::string_view::npos ||
                       ACCENTED_CAPITALS.find(c) != std::string_view::npos;
    if (taken_as_is)
        return c;
    size_t small = ACCENTED_SMALL.find(c);
    return small != std::string_view::npos ? ACCENTED_CAPITALS[small] : 0;
}

// The neighbour of c in the name cycle, one step forward (+1) or back (-1).
// An accented capital has no place in the cycle and stays as it is.
char step_name_char(char c, int direction)
{
    if (direction > 0 && c >= 'A' && c < 'Z')
        return static_cast<char>(c + 1);
    if (direction < 0 && c > 'A' && c <= 'Z')
        return static_cast<char>(c - 1);
    size_t at = NAME_CYCLE.find(c);
    if (at == std::string_view::npos)
        return c;
    size_t neighbour = at + direction;
    return neighbour < NAME_CYCLE.size() ? NAME_CYCLE[neighbour] : c;
}

void delete_name_char(NameBuffer& name, int cursor)
{
    for (int i = cursor; i < NAME_LENGTH - 1; ++i)
        name[i] = name[i + 1];
    name[NAME_LENGTH - 1] = ' ';
}

void draw_field_row(const NameBuffer& name, int cursor, int focus, int x, int y)
{
    move_to(x, y);
    draw_name_field(name, cursor);
    skip_columns(SAVE_BUTTON_GAP);
    draw_save_button(focus == FOCUS_NAME && cursor == SAVE_POSITION);
}

// Up, Down and Tab move between the choices and the name field; A or Enter
// takes the focused choice. The new focus, or FOCUS_CHOSE_PLAY_AGAIN.
int choice_key(int focus, int key)
{
    switch (key) {
    case KEY_UP:
        return focus == FOCUS_EXIT ? FOCUS_PLAY_AGAIN : FOCUS_NAME;
    case KEY_DOWN:
        return FOCUS_EXIT;
    case KEY_TAB:
        return focus == FOCUS_PLAY_AGAIN ? FOCUS_EXIT : FOCUS_NAME;
    case MENU_KEY_A:
    case KEY_ENTER:
        if (focus == FOCUS_PLAY_AGAIN)
            return FOCUS_CHOSE_PLAY_AGAIN;
        platform_exit(0);
    case MENU_KEY_QUIT:
        // The exit handlers restore the terminal; nothing more is saved.
        platform_exit(0);
    default:
        return focus;
    }
}

// On the name's character at cursor, or on the focused choice.
void place_cursor(int cursor, int focus, int x, int y)
{
    if (focus == FOCUS_NAME)
        move_to(x + cursor, y);
    else
        move_to(x, y + focus);
    flush_output();
}

// Escape would drop the new highscore: the box's message lines ask first.
// True when Escape again confirms; any other key keeps the entry going.
bool confirm_dropping()
{
    HighscoreBoxPlace& box = highscore_box_place;
    const HighscoreBoxPlace kept = box;
    show_box_message("Esc again leaves", "Any other key stays");
    flush_output();
    int key = wait_key_repainting(READ_GENERAL) & MENU_KEY_MASK;
    show_box_message(kept.first, kept.second);
    return key == KEY_ESC;
}

// Back on the name field from the Save button: behind the name's last character.
int cursor_after_name(const NameBuffer& name)
{
    int cursor = NAME_LENGTH - 1;
    while (cursor > 0 && is_blank(name[cursor - 1]))
        --cursor;
    return cursor;
}

}  // namespace

int edit_name_char(NameBuffer& name, int cursor, int key)
{
    if (key == KEY_LEFT && cursor > 0)
        return cursor - 1;
    if (key == KEY_BACKSPACE && cursor > 0) {
        delete_name_char(name, cursor - 1);
        return cursor - 1;
    }
    if (cursor == SAVE_POSITION)
        return SAVE_POSITION;
    switch (key) {
    case KEY_RIGHT:
        return cursor + 1;
    case KEY_TAB:
        return SAVE_POSITION;
    case KEY_DEL:
        delete_name_char(name, cursor);
        return cursor;
    case KEY_UP:
    case MENU_KEY_A:
        name[cursor] = step_name_char(name[cursor], 1);
        return cursor;
    case MENU_KEY_B:
        name[cursor] = step_name_char(name[cursor], -1);
        return cursor;
    }
    if (char c = name_character(key)) {
        name[cursor] = c;
        return cursor + 1;
    }
    return cursor;
}

void draw_name_field(const NameBuffer& name, int cursor)
{
    // Without a coloured field a blank would be invisible.
    char blank = has_term_flag(TERM_LIGHT_BG | TERM_MONO | TERM_ZK) ? '_' : ' ';
    for (int i = 0; i < NAME_LENGTH; ++i) {
        attr_normal();
        if (i == cursor)
            attr_reverse();
        else if (!has_term_flag(TERM_LIGHT_BG))
            set_style(FIELD_STYLE);
        char c = is_blank(name[i]) ? blank : name[i];
        put_char(static_cast<uint8_t>(c));
    }
    attr_normal();
}

void draw_save_button(bool highlighted)
{
    if (has_term_flag(TERM_MONO)) {
        if (highlighted)
            attr_reverse();
        else
            attr_bold();
        put_string("[ Save ]");
    } else if (highlighted) {
        set_style(SAVE_STYLE);
        put_string("[ Save ]");
    } else {
        set_style(SAVE_BRACKET_STYLE);
        put_char('[');
        set_style(SAVE_WORD_STYLE);
        put_string(" Save ");
        set_style(SAVE_BRACKET_STYLE);
        put_char(']');
    }
    attr_normal();
}

int name_entry(NameBuffer& name, const char* const* choices, int x, int y)
{
    int cursor = 0;
    int focus = FOCUS_NAME;
    bool focus_moved = true;
    for (;;) {
        if (focus_moved)
            draw_menu(choices, CHOICE_COUNT, focus - FOCUS_PLAY_AGAIN, x, y + 2, nullptr);
        focus_moved = false;
        draw_field_row(name, cursor, focus, x, y);
        place_cursor(cursor, focus, x, y);
        int key = read_name_key();
        if (key == KEY_ESC) {
            bool dropped = confirm_dropping();
            place_cursor(cursor, focus, x, y);
            if (dropped)
                return NAME_LEFT;
            focus_moved = true;
            continue;
        }
        if (key == KEY_REDRAW) {
            repaint_screen();   // the screen and the box; the name and choices follow
            focus_moved = true;
            continue;
        }
        if (focus == FOCUS_NAME) {
            if (key == KEY_ENTER)
                return NAME_SAVE;
            if (key == KEY_DOWN || (key == KEY_TAB && cursor == SAVE_POSITION)) {
                focus = FOCUS_PLAY_AGAIN;
                focus_moved = true;
            } else {
                cursor = edit_name_char(name, cursor, key);
            }
            continue;
        }
        focus = choice_key(focus, key);
        if (focus == FOCUS_CHOSE_PLAY_AGAIN)
            return NAME_PLAY_AGAIN;
        if (focus == FOCUS_NAME && cursor == SAVE_POSITION)
            cursor = cursor_after_name(name);
        focus_moved = true;
    }
}
