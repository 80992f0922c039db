// The main menu under the title, with the version and credit beside it.

#include "config/config.h"
#include "drawing/drawing.h"
#include "game/game.h"
#include "menus/menus.h"
#include "menus/menu_engine.h"
#include "terminal/terminal.h"

#include <array>

namespace {

constexpr int MENU_X = 1;
constexpr int MENU_Y = 4;
constexpr int CREDIT_X = 19;   // the version and the credit stand right of the menu

constexpr std::array<const char*, 3> CREDIT_LINES = {
    "Falling blocks for",
    "text terminals, by",
    "the blokfall authors",
};

// The value of "Mode": the stored game mode, A-type or B-type.
int mode_selector(int key, int16_t& index);

constexpr int MAIN_ITEMS = 6;
const char* const MAIN_CAPTIONS[MAIN_ITEMS] = {
    "1-Player Game", "2-Player Game", "Mode", "-------------", "Options", "Highscores",
};
const ItemHandler MAIN_HANDLERS[MAIN_ITEMS] = {nullptr, nullptr, mode_selector, nullptr, nullptr, nullptr};

constexpr int MODE_COUNT = 2;
const char* const MODE_CHOICES[MODE_COUNT] = {"A-type", "B-type"};

void draw_credit()
{
    draw_version_title(CREDIT_X, MENU_Y);
    new_line(0);
    for (const char* line : CREDIT_LINES) {
        new_line(CREDIT_X);
        put_string(line);
    }
}

// The game chosen (1 or 2) replaces the game bits of the stored mode; the
// B-type bit stays and every other bit goes.
void store_chosen_game(int game)
{
    int mode = (get_int("", "mode") & GAME_B_TYPE) | game;
    set_option("", "mode", mode, OPT_INT);
}

}  // namespace

int run_main_menu(int previous)
{
    draw_credit();
    Menu menu{MAIN_CAPTIONS, MAIN_ITEMS, static_cast<int16_t>(previous - 1), MENU_X, MENU_Y,
              MAIN_HANDLERS};
    push_screen_painter(draw_credit);
    int r = run_menu(menu);
    pop_screen_painter();
    if (r == ENTRY_ONE_PLAYER || r == ENTRY_TWO_PLAYERS)
        store_chosen_game(r);
    if (r != 0)
        clear_rect(0, MENU_Y, 0, terminal.content_bottom - MENU_Y);
    return r;
}

namespace {

int mode_selector(int key, int16_t&)
{
    int mode = get_int("", "mode");
    int choice = (mode & GAME_B_TYPE) ? 1 : 0;
    int r = bracket_selector(MODE_CHOICES, MODE_COUNT, choice, key);
    if (r != MENU_KEY_UNUSED && key != MENU_DRAW_VALUE) {
        mode = choice ? (mode | GAME_B_TYPE) : (mode & ~GAME_B_TYPE);
        set_option("", "mode", mode, OPT_INT);
    }
    return r;
}

}  // namespace
