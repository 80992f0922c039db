// The game-setup menus: one player's menu, both players' blocks on one
// screen, and the item handlers that edit the values in place.

#include "config/config.h"
#include "drawing/drawing.h"
#include "game/game.h"
#include "keyboard/keyboard.h"
#include "menus/menus.h"
#include "menus/menus_internal.h"
#include "terminal/terminal.h"

#include <array>
#include <string>

namespace {

constexpr int SETUP_X = 1;   // every caller puts the setup here
constexpr int SETUP_Y = 4;
constexpr int ONE_PLAYER_BOTTOM = 11;   // row below the one-player menu
constexpr int TWO_PLAYER_BOTTOM = 17;   // row below the two-player blocks
constexpr int PLAYER2_BLOCK_OFFSET = 7; // rows from player 1's block to player 2's
constexpr int INPUT_SETUP_ITEM = 3;
constexpr int ONE_PLAYER_ITEMS = 7;
constexpr int TWO_PLAYER_ITEMS = 6;     // no soft-drop speed in a match

// Player 2 has no default keys, so a newcomer cannot reach player 2's
// "Input Setup" here; this line, under a blank row, says where keys are set.
constexpr int PLAYER2_HINT_OFFSET = 14;  // rows from player 1's block
constexpr std::string_view PLAYER2_HINT = "2P keys: Options, Input Setup, player2";

constexpr int HIGHEST_LEVEL = 9;
constexpr int HIGHEST_HEIGHT = 5;
constexpr std::array<uint8_t, 5> SOFTDROP_SPEEDS = {1, 2, 3, 5, 20};  // rows per soft drop

// Both players' setup blocks on one screen: 0 left, 1 start.
int two_player_setup(const char* const* captions, const ItemHandler* handlers, int x, int y);
int level_selector(int key, int16_t& index);
int height_selector(int key, int16_t& index);
int rotate_selector(int key, int16_t& index);
int rotation_system_selector(int key, int16_t& index);
int softdrop_selector(int key, int16_t& index);

const char* const SETUP_CAPTIONS[ONE_PLAYER_ITEMS] = {
    "Level", "Height", "-", "Input Setup", "Rotate", "Rotation Sys", "Softdrop Speed",
};
const ItemHandler SETUP_HANDLERS[ONE_PLAYER_ITEMS] = {
    level_selector, height_selector, nullptr, submenu_arrow,
    rotate_selector, rotation_system_selector, softdrop_selector,
};

Player& edited_player()
{
    return current_game->players[player_index(edit_player)];
}

// Left and Right step the value, a digit up to the highest sets it; a value
// outside 0..highest is neither taken nor drawn.
int digit_selector(int8_t& value, int highest, const char* choices, int key)
{
    int wanted = value;
    if (key == KEY_LEFT)
        wanted = value - 1;
    else if (key == KEY_RIGHT)
        wanted = value + 1;
    else if (key >= '0' && key <= '0' + highest)
        wanted = key - '0';
    else if (key != MENU_DRAW_VALUE)
        return MENU_KEY_UNUSED;
    if (wanted < 0 || wanted > highest)
        return MENU_HANDLED;
    value = static_cast<int8_t>(wanted);
    draw_choice_list(choices, value);
    return MENU_HANDLED;
}

// Left sets the rotation bit, Right clears it; the first word of the
// choices stands for a set bit.
int rotation_bit_selector(uint8_t bit, const char* choices, int key)
{
    uint8_t& rotation = edited_player().rotation;
    if (key == KEY_LEFT)
        rotation |= bit;
    else if (key == KEY_RIGHT)
        rotation &= static_cast<uint8_t>(~bit);
    else if (key != MENU_DRAW_VALUE)
        return MENU_KEY_UNUSED;
    draw_choice_list(choices, (rotation & bit) ? 0 : 1);
    return MENU_HANDLED;
}

void store_player_values(std::string_view section, const Player& player)
{
    set_option(section, "level", player.start_level, OPT_INT);
    set_option(section, "height", player.garbage_height, OPT_INT);
    set_option(section, "rotate", player.rotation, OPT_INT);
}

void store_setup_values()
{
    const Game& game = *current_game;
    if (game.flags & GAME_TWO_PLAYERS) {
        store_player_values("player1", game.players[0]);
        store_player_values("player2", game.players[1]);
        return;
    }
    store_player_values("", game.players[0]);
    set_option("", "softdrop", game.softdrop_speed, OPT_INT);
}

// Both players' blocks under their tags, player 2's block last so that
// edit_player ends as 2.
void draw_two_player_blocks(const char* const* captions, const ItemHandler* handlers, int x, int y,
                            const std::array<int16_t, 2>& selected)
{
    draw_player_tag(1, x - 1, y);
    draw_player_tag(2, x - 1, y + PLAYER2_BLOCK_OFFSET);
    for (int player = 1; player <= 2; ++player) {
        edit_player = static_cast<int16_t>(player);
        int row = y + (player - 1) * PLAYER2_BLOCK_OFFSET;
        draw_menu(captions, TWO_PLAYER_ITEMS, selected[player - 1], x + 2, row, handlers);
    }
}

// Keys bound to no player go to player 1 here, so player 2 moves between
// items only with an up or down key of its own.
bool player2_can_move()
{
    return has_binding(BIND_UP | BIND_PLAYER2) || has_binding(BIND_DOWN | BIND_PLAYER2);
}

// Shows the player-2 hint where the screen has room for all of it, or
// blanks its row when that row has been claimed.
void show_player2_hint(int x, int y, bool shown)
{
    int row = y + PLAYER2_HINT_OFFSET;
    int last_column = x + static_cast<int>(PLAYER2_HINT.size()) - 1;
    if (shown && !is_off_screen(last_column, row)) {
        while (terminal.content_bottom <= row)  // claims the row, scrolling if necessary
            new_line(2);
        move_to(x, row);
        attr_normal();
        put_string(PLAYER2_HINT.data());
    } else if (terminal.content_bottom > row) {
        clear_rect(0, row, 0, 1);
    }
}

// Which player a key of the two-player setup belongs to: keys bound for
// player 2 go to player 2, every other key to player 1, except a plain Enter
// while only player 2 stands on "Input Setup", which opens player 2's.
int key_owner(KeyCode key, const std::array<int16_t, 2>& selected)
{
    if (key == KEY_ENTER && selected[0] != INPUT_SETUP_ITEM && selected[1] == INPUT_SETUP_ITEM)
        return 2;
    return (key & READ_PLAYER2) ? 2 : 1;
}

// The row of the item the player's highlight stands on.
int selected_row(int player, int y, const std::array<int16_t, 2>& selected)
{
    return y + (player - 1) * PLAYER2_BLOCK_OFFSET + selected[player - 1];
}

// Reads keys for both blocks until one of them is left, chosen or has to be
// drawn again; the MenuResult, with current and edit_player naming the player.
int read_two_player_keys(const char* const* captions, const ItemHandler* handlers, int x, int y,
                         std::array<int16_t, 2>& selected, int& current)
{
    for (;;) {
        move_to(x, selected_row(current, y, selected));
        flush_output();
        KeyCode key = wait_key_forever(0);
        current = key_owner(key, selected);
        edit_player = static_cast<int16_t>(current);
        int row = selected_row(current, y, selected);
        move_to(x, row);
        int r = menu_step(captions, TWO_PLAYER_ITEMS, selected[current - 1], x, row, handlers, key);
        if (r == MENU_CANCEL || r == MENU_CHOSEN || r == MENU_REDRAW)
            return r;
    }
}

}  // namespace

void reset_menus()
{
    edit_player = 0;
    custom_block_step = CUSTOM_LEFT_HALF;
    input_setup_place = InputSetupPlace{};
    highscore_box_place = HighscoreBoxPlace{};
    shown_options_menu = nullptr;
}

int run_game_setup()
{
    int bottom = ONE_PLAYER_BOTTOM;
    if (is_two_player_game()) {
        bottom = TWO_PLAYER_BOTTOM;
        // Claims the rows the two-player screen needs, scrolling if necessary.
        while (terminal.content_bottom < bottom)
            new_line(2);
    }
    int r = game_setup_menu(0, SETUP_X, SETUP_Y);
    while (r == SETUP_INPUT) {
        input_setup_screen(0, SETUP_X, SETUP_Y);
        r = game_setup_menu(0, SETUP_X, SETUP_Y);
    }
    if (r == 0)
        clear_rect(0, SETUP_Y, 0, bottom - SETUP_Y);
    return r;
}

int game_setup_menu(int selected, int x, int y)
{
    edit_player = 0;
    int r = 0;
    if (is_two_player_game()) {
        r = two_player_setup(SETUP_CAPTIONS, SETUP_HANDLERS, x, y);
    } else {
        Menu menu{SETUP_CAPTIONS, ONE_PLAYER_ITEMS, static_cast<int16_t>(selected),
                  static_cast<int16_t>(x), static_cast<int16_t>(y), SETUP_HANDLERS};
        r = run_menu(menu);
        if (r == INPUT_SETUP_ITEM + 1)
            return SETUP_INPUT;
    }
    if (r == 0)
        return 0;
    store_setup_values();
    return 1;
}

namespace {

int two_player_setup(const char* const* captions, const ItemHandler* handlers, int x, int y)
{
    std::array<int16_t, 2> selected = {0, 0};
    int current = 1;   // the player whose block holds the cursor
    for (;;) {
        draw_two_player_blocks(captions, handlers, x, y, selected);
        show_player2_hint(x - 1, y, !player2_can_move());
        int r = read_two_player_keys(captions, handlers, x + 2, y, selected, current);
        show_player2_hint(x - 1, y, false);
        if (r == MENU_CANCEL)
            return 0;
        if (r == MENU_REDRAW)
            continue;
        if (selected[current - 1] != INPUT_SETUP_ITEM)
            return 1;
        clear_rect(0, y + 9, 0, 4);
        input_setup_screen(current, x, y);
        selected[current - 1] = 0;
    }
}

int level_selector(int key, int16_t&)
{
    return digit_selector(edited_player().start_level, HIGHEST_LEVEL, "0 1 2 3 4 5 6 7 8 9", key);
}

int height_selector(int key, int16_t&)
{
    return digit_selector(edited_player().garbage_height, HIGHEST_HEIGHT, "0 1 2 3 4 5", key);
}

int rotate_selector(int key, int16_t&)
{
    std::string against = "anticlockw.";
    adapt_word(against);
    return rotation_bit_selector(ROTATE_CLOCKWISE, ("clockwise " + against).c_str(), key);
}

int rotation_system_selector(int key, int16_t&)
{
    return rotation_bit_selector(ROTATE_LEFT_HANDED, "left right -handed", key);
}

int softdrop_selector(int key, int16_t&)
{
    uint8_t& speed = current_game->softdrop_speed;
    constexpr int last = static_cast<int>(SOFTDROP_SPEEDS.size()) - 1;
    // A speed that is not in the table shows as the next larger one.
    int i = 0;
    while (i < last && SOFTDROP_SPEEDS[i] < speed)
        ++i;
    if (key == KEY_LEFT) {
        if (i == 0)
            return MENU_HANDLED;
        speed = SOFTDROP_SPEEDS[--i];
    } else if (key == KEY_RIGHT) {
        if (i == last)
            return MENU_HANDLED;
        speed = SOFTDROP_SPEEDS[++i];
    } else if (key != MENU_DRAW_VALUE) {
        return MENU_KEY_UNUSED;
    }
    draw_choice_list("1 2 3 5 20", i);
    return MENU_HANDLED;
}

}  // namespace
