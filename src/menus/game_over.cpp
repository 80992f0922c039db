// The end of a one-player game: the "GAME OVER" box or the highscore entry
// with its table, and the highscore list of the main menu.

#include "drawing/drawing.h"
#include "game/game.h"
#include "highscores/highscores.h"
#include "keyboard/keyboard.h"
#include "menus/menus.h"
#include "menus/menus_internal.h"
#include "platform/platform.h"
#include "saving/saving.h"
#include "terminal/terminal.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int CHOICE_COUNT = 2;
constexpr const char* GAME_OVER_CHOICES[CHOICE_COUNT] = {"Play again", "Exit"};

constexpr int CONGRATULATIONS_WIDTH = 26;
constexpr int CONGRATULATIONS_ROWS = 9;
constexpr int MESSAGE_WIDTH = CONGRATULATIONS_WIDTH - 4;   // a message line inside the box
constexpr int TABLE_BOX_WIDTH = 24;
constexpr int TABLE_BOX_ROWS = 11;
constexpr int WINDOW_ENTRIES = 5;    // ranks shown by the table box
constexpr int SCORE_COLUMN = 12;     // of a window line
constexpr int LIST_ROW_WIDTH = 30;   // of a row of the full list

// Where the last game's single-player screen ends on the right: columns
// from here on belong to no playfield picture.
constexpr int BEYOND_FIELD_COLUMN = 32;

constexpr int HIGHSCORE_LIST_Y = 4;   // the row of the list's heading, below the title

// The full list of the main menu's "Highscores", below the title.
void draw_highscore_list_screen();
// The table box around the player's rank, then the choices: 0 or 1.
int highscore_table_screen(const char* const* choices, int x, int y);
// The congratulations or the table box where highscore_box_place says.
void draw_highscore_box();
void repaint_highscore_box();
// The name entry in the congratulations box, then the table box: 0 or 1.
int enter_highscore(NameBuffer& name, const char* const* choices);
// The five ranks up to rank k (the first five when k < 5), stopping at an
// empty entry.
void draw_score_window(int x, int y, int k);

int32_t player_score() { return current_game->players[0].score; }

// Moves a box of width columns at x left until its right edge fits.
int fitted_box_column(int x, int width)
{
    while (is_off_screen(x + width, 0))
        --x;
    return x;
}

// Blanks to the box's width cover the end of a longer line this one
// replaces; null is a blank line.
std::string padded_message(const char* text)
{
    std::string line = text ? text : "";
    line.resize(std::max<size_t>(line.size(), MESSAGE_WIDTH), ' ');
    return line;
}

void put_message(int x, int y, const char* first, const char* second)
{
    move_to(x, y);
    put_string(first);
    new_line(x);
    put_string(second);
}

// "%2d. NAME" padded to the score column, then the score.
std::string score_window_line(int index)
{
    char text[SCORE_COLUMN + 16];
    std::snprintf(text, sizeof text, "%2d. %s", index + 1, display_name(index).c_str());
    std::string line = text;
    line.resize(std::max<size_t>(line.size(), SCORE_COLUMN), ' ');
    std::snprintf(text, sizeof text, "%7ld", static_cast<long>(highscore_table[index].score));
    return line + text;
}

void put_highscore_list(int x)
{
    std::array<char, HIGHSCORE_LIST_SIZE> list;
    int rows = format_highscore_list(list);
    for (int i = 0; i < rows; ++i) {
        const char* start = list.data() + i * HIGHSCORE_ROW_SIZE;
        std::string row(start, strnlen(start, LIST_ROW_WIDTH));
        put_string(row.c_str());
        new_line(x);
    }
}

// Over the field; the choices are placed in the field's area.
void draw_game_over_box()
{
    select_area(AREA_FIELD_1, 2, 3);
    draw_box(2, 3, 17, 5, "GAME OVER");
}

}  // namespace

int game_over_screen()
{
    load_highscores(nullptr);
    if (enters_highscores(player_score()))
        return congratulations_screen(GAME_OVER_CHOICES);
    push_screen_painter(draw_game_over_box);
    draw_game_over_box();
    int r = game_over_choices(GAME_OVER_CHOICES, 4, 5);
    pop_screen_painter();
    return r;
}

int congratulations_screen(const char* const* choices)
{
    NameBuffer name;
    name.fill(' ');
    name[NAME_LENGTH] = '\0';
    int y0 = has_term_flag(TERM_TALL) ? 7 : 3;
    select_area(AREA_SCREEN, 9, y0);
    int x0 = fitted_box_column(9, CONGRATULATIONS_WIDTH);
    highscore_box_place = {x0, y0, "You have a highscore!", "Please enter your name", 0};
    push_screen_painter(repaint_highscore_box);
    int r = enter_highscore(name, choices);
    pop_screen_painter();
    return r;
}

int game_over_choices(const char* const* choices, int x, int y)
{
    Menu menu{choices, CHOICE_COUNT, 0, static_cast<int16_t>(x), static_cast<int16_t>(y), nullptr};
    int r = run_menu(menu);
    if (r == 2)
        platform_exit(0);  // the exit handlers restore the terminal; nothing is saved
    return r;
}

namespace {

void draw_highscore_box()
{
    const HighscoreBoxPlace& box = highscore_box_place;
    if (box.first) {
        draw_box(box.x, box.y, CONGRATULATIONS_WIDTH, CONGRATULATIONS_ROWS, "CONGRATULATIONS!");
        put_message(box.x + 2, box.y + 2, box.first, box.second);
    } else {
        draw_box(box.x, box.y, TABLE_BOX_WIDTH, TABLE_BOX_ROWS, "HIGHSCORES");
        draw_score_window(box.x + 2, box.y + 2, box.rank_end);
    }
}

// After the game screen's painter: back in the area the box was placed in.
void repaint_highscore_box()
{
    select_area(AREA_SCREEN, 9, highscore_box_place.y);
    draw_highscore_box();
}

int enter_highscore(NameBuffer& name, const char* const* choices)
{
    HighscoreBoxPlace& box = highscore_box_place;
    draw_highscore_box();
    for (;;) {
        int r = name_entry(name, choices, box.x + 4, box.y + 4);
        if (r == NAME_LEFT)
            return 0;
        if (r == NAME_PLAY_AGAIN) {
            clear_rect(BEYOND_FIELD_COLUMN, box.y, 0, CONGRATULATIONS_ROWS);
            return 1;
        }
        if (add_highscore(name.data())) {
            // The table box is narrower; its right neighbours are the box's last columns.
            if (box.x > 7)
                clear_rect(33, box.y, 2, CONGRATULATIONS_ROWS);
            return highscore_table_screen(choices, 9, box.y);
        }
        show_box_message("ERROR! Could not save", "score to file.");
    }
}

}  // namespace

void show_box_message(const char* first, const char* second)
{
    HighscoreBoxPlace& box = highscore_box_place;
    box.first = first;
    box.second = second;
    put_message(box.x + 2, box.y + 2, padded_message(first).c_str(), padded_message(second).c_str());
}

namespace {

int highscore_table_screen(const char* const* choices, int x, int y)
{
    int32_t score = player_score();
    int k = 0;
    while (k < HIGHSCORE_COUNT && highscore_table[k].score >= score)
        ++k;
    if (k < HIGHSCORE_COUNT)
        ++k;  // the entry below the player's, when there is one
    int x1 = fitted_box_column(x, TABLE_BOX_WIDTH);
    highscore_box_place = {x1, y, nullptr, nullptr, k};
    draw_highscore_box();
    if (game_over_choices(choices, x1 + 2, y + 8) == 0)
        return 0;
    clear_rect(x1 + TABLE_BOX_WIDTH - 1, y, 0, TABLE_BOX_ROWS);
    return 1;
}

void draw_score_window(int x, int y, int k)
{
    if (highscore_table_empty() && !load_highscores(nullptr))
        return;
    move_to(x, y);
    int first = std::max(0, k - WINDOW_ENTRIES);
    int end = std::min(first + WINDOW_ENTRIES, HIGHSCORE_COUNT);
    for (int i = first; i < end && highscore_table[i].score != 0; ++i) {
        put_string(score_window_line(i).c_str());
        new_line(x);
    }
}

}  // namespace

void show_highscores()
{
    push_screen_painter(draw_highscore_list_screen);
    draw_highscore_list_screen();
    flush_output();
    int key = wait_key_repainting(READ_GENERAL) & 0xFF;
    pop_screen_painter();
    if (key == MENU_KEY_QUIT)
        platform_exit(0);
    clear_rect(0, HIGHSCORE_LIST_Y, 0, terminal.content_bottom - HIGHSCORE_LIST_Y);
}

namespace {

void draw_highscore_list_screen()
{
    constexpr int x = 1;
    constexpr int y = HIGHSCORE_LIST_Y;
    set_content_bottom(6);
    move_to(x, y);
    draw_menu_item("Highscores", true);
    new_line(x);
    set_style(STYLE_HEADING);
    put_string("    Name      Score  Lvl  Lines");
    new_line(x);
    attr_normal();
    if (load_highscores(nullptr)) {
        put_highscore_list(x);
    } else {
        put_string("    No saved scores");
        new_line(x);
    }
}

}  // namespace
