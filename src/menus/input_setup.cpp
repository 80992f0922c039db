// The input setup screen: eleven binding rows in two columns inside a frame,
// each with the name of its key; the highlighted row captures the next key.

#include "config/config.h"
#include "drawing/drawing.h"
#include "keyboard/keyboard.h"
#include "menus/menus_internal.h"
#include "terminal/terminal.h"

#include <array>
#include <cstring>
#include <string>

namespace {

struct BindingRow {
    const char* caption;
    BindingCode code;
};

// Left column: the six keys menus and games share; right column: the game actions.
constexpr std::array<BindingRow, BINDING_ROW_COUNT> BINDING_ROWS = {{
    {" Up", BIND_UP},
    {"Dwn", BIND_DOWN},
    {"Lft", BIND_LEFT},
    {"Rgt", BIND_RIGHT},
    {"  A", BIND_A},
    {"  B", BIND_B},
    {" Rotate ", BIND_ROT},
    {" Rot cw ", BIND_ROT_A},
    {" Rot acw", BIND_ROT_B},
    {"Harddrop", BIND_HDROP},
    {"Softdrop", BIND_SDROP},
}};

constexpr int LEFT_ROWS = 6;
constexpr int LAST_ROW = BINDING_ROW_COUNT - 1;
constexpr int ROT_ACW_ROW = 8;
constexpr int RIGHT_COLUMN = 12;     // from the left captions to the right ones
constexpr int LEFT_NAMES = 6;        // from the left captions to their key names
constexpr int RIGHT_NAMES = 23;
constexpr int NAME_WIDTH = 6;

constexpr int SCREEN_LINES = 12;     // title, frame, a blank row and the two hint rows
constexpr int BOX_WIDTH = 31;
constexpr int BOX_ROWS = 8;
constexpr int HINT_COLUMN = 2;
constexpr int HINT_ROW = 10;

void draw_input_hint(int x, int y);
void draw_binding_captions(const char* const* list, int selected, int x, int y);
void draw_input_setup_frame();
void repaint_input_setup();
// Every row's key name, blank-padded, so a removed binding disappears.
void draw_binding_names(int x, int y);
// Moves the cursor to the row's caption; returns its column.
int binding_cursor(int x, int y, int row);

// " Rot acw" with its last word in the locale's form.
std::string anticlockwise_caption()
{
    std::string word = "acw";
    adapt_word(word);
    return " Rot " + word;
}

// The captions in row order; rot_acw must outlive them.
std::array<const char*, BINDING_ROW_COUNT> row_captions(const std::string& rot_acw)
{
    std::array<const char*, BINDING_ROW_COUNT> captions{};
    for (int row = 0; row < BINDING_ROW_COUNT; ++row)
        captions[row] = BINDING_ROWS[row].caption;
    captions[ROT_ACW_ROW] = rot_acw.c_str();
    return captions;
}

// Moves the highlight to row with the cursor standing on the old one.
void highlight_row(const char* const* captions, int16_t& selected, int row, int x, int y)
{
    draw_menu_item(captions[selected], false);
    selected = static_cast<int16_t>(row);
    binding_cursor(x, y, row);
    draw_menu_item(captions[row], true);
}

// The binding code of a row for the player in edit_player.
uint16_t binding_action(int row)
{
    int set = 0;
    if (edit_player == 1)
        set = BIND_PLAYER1;
    else if (edit_player == 2)
        set = BIND_PLAYER2;
    return static_cast<BindingCode>(BINDING_ROWS[row].code | set);
}

}  // namespace

void input_setup_screen(int player, int x, int y)
{
    clear_rect(x - 1, y, 0, SCREEN_LINES);
    input_setup_place = {player, x, y};
    push_screen_painter(repaint_input_setup);
    draw_input_setup_frame();
    binding_editor(player, x + 1, y + 2);
    pop_screen_painter();
    clear_rect(x, y, 0, SCREEN_LINES);
}

int binding_editor(int player, int x, int y)
{
    const std::string rot_acw = anticlockwise_caption();
    const std::array<const char*, BINDING_ROW_COUNT> captions = row_captions(rot_acw);
    const char* const* list = captions.data();
    draw_binding_captions(list, 0, x, y);
    edit_player = static_cast<int16_t>(player);
    int16_t selected = 0;
    for (;;) {
        draw_binding_names(x, y);
        int column = binding_cursor(x, y, selected);
        flush_output();
        int key = capture_key(player, binding_action(selected));
        if (key == KEY_UP && selected == 0) {
            // The up arrow has just been bound to "up" (or already was).
            key = KEY_DOWN;
        } else if (key == KEY_DOWN && selected == LAST_ROW) {
            // The row after the last one is " Up", in the other column.
            highlight_row(list, selected, 0, x, y);
            continue;
        }
        int r = menu_step_two_columns(list, BINDING_ROW_COUNT, selected, LEFT_ROWS, column,
                                      y + selected % LEFT_ROWS, nullptr, key);
        if (r == MENU_CANCEL || r == MENU_CHOSEN)
            return r;
        if (r == MENU_REDRAW) {
            binding_cursor(x, y, selected);
            draw_menu_item(list[selected], true);
        }
    }
}

namespace {

// Both columns of captions, the highlight on row `selected` of the left one
// (-1: none).
void draw_binding_captions(const char* const* list, int selected, int x, int y)
{
    draw_menu(list, LEFT_ROWS, selected, x, y, nullptr);
    draw_menu(list + LEFT_ROWS, BINDING_ROW_COUNT - LEFT_ROWS, -1, x + RIGHT_COLUMN, y, nullptr);
}

// On a repaint the captions too, unhighlighted; the editor highlights its
// row again itself.
void repaint_input_setup()
{
    draw_input_setup_frame();
    const std::string rot_acw = anticlockwise_caption();
    const InputSetupPlace& place = input_setup_place;
    draw_binding_captions(row_captions(rot_acw).data(), -1, place.x + 1, place.y + 2);
}

// The heading, the box and the hint.
void draw_input_setup_frame()
{
    auto [player, x, y] = input_setup_place;
    draw_input_hint(x + HINT_COLUMN, y + HINT_ROW);
    move_to(x, y);
    draw_menu_item("Input Setup", true);
    if (player == 0)
        put_string(" single");
    put_string(" player");
    if (player != 0)
        put_char(static_cast<DrawChar>('0' + player));
    draw_box(x, y + 1, BOX_WIDTH, BOX_ROWS, nullptr);
}

void draw_input_hint(int x, int y)
{
    move_to(x, y);
    put_string("ESC to clear, TAB to skip,");
    new_line(x);
    put_string("ENTER to return");
}

void draw_binding_names(int x, int y)
{
    move_to(x + LEFT_NAMES, y);
    for (int row = 0; row < BINDING_ROW_COUNT; ++row) {
        const char* name = key_name(binding_action(row));
        put_string(name);
        put_repeat(' ', NAME_WIDTH - static_cast<int>(std::strlen(name)));
        if (row == LEFT_ROWS - 1)
            move_to(x + RIGHT_NAMES, y);
        else
            new_line(row < LEFT_ROWS ? x + LEFT_NAMES : x + RIGHT_NAMES);
    }
}

int binding_cursor(int x, int y, int row)
{
    int column = row < LEFT_ROWS ? x : x + RIGHT_COLUMN;
    move_to(column, y + row % LEFT_ROWS);
    return column;
}

}  // namespace
