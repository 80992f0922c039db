// The game screens around the playfields: the single-player side panel, the
// top-scores list, the piece statistics, the two-player panel and the
// messages written over a playfield. Nothing here holds state; every call
// draws from the running game.

#include "drawing/drawing.h"
#include "highscores/highscores.h"
#include "keyboard/keyboard.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int TOP_SCORES_SHOWN = 5;

bool is_tall() { return terminal.flags & TERM_TALL; }

Player& game_player(int player) { return current_game->players[player_index(player)]; }

// Playfield row 0 in screen rows: tall screens keep the preview boxes above.
int field_top_row() { return is_tall() ? 4 : 0; }

constexpr int MESSAGE_FIELD_ROW = 3;   // screen rows below the field's top row
constexpr int NOTE_FIELD_ROW = 18;     // clear of the messages and boxes shown after a game

struct FieldText {
    int row;            // like MESSAGE_FIELD_ROW
    const char* text;
};

// Under "-- PAUSE --", inside the covered field: the keys that end a pause.
// A blank at either end keeps the background dots off the words.
constexpr std::array<FieldText, 3> PAUSE_KEY_LINES = {{
    {5, " Any key resumes "},
    {7, " Esc or Backspace "},
    {8, " leaves the game "},
}};

// Under "-- PAUSE --" when a leave or quit key paused the game: the same key
// again does what it asked, the question line above these.
constexpr std::array<FieldText, 2> QUESTION_KEY_LINES = {{
    {7, " Any other key "},
    {8, " plays on "},
}};
constexpr int QUESTION_ROW = 5;

// The key legend under "PRESS KEY": garbage of up to ten rows leaves these
// rows empty; the highest (twelve rows) reaches them.
constexpr int LEGEND_FIELD_ROW = 5;
constexpr int LEGEND_LAST_ROW = LEGEND_FIELD_ROW + KEY_LEGEND_ENTRIES - 1;
constexpr size_t LEGEND_ACTION_WIDTH = 5;

// A text on a field row, placed the way every field message is: about the
// middle of the field.
void show_field_text(int player, int row, const char* text, bool highlight)
{
    int x = field_column(player, 4);
    if (!(game_player(player).rotation & ROTATE_LEFT_HANDED))
        x -= 1;
    // Each two characters beyond five move the text one column left.
    for (size_t n = std::strlen(text); n >= 6; n -= 2)
        x -= 1;
    select_area(AREA_SCREEN, x, field_top_row() + row);
    attr_normal();
    if (highlight)
        set_style(STYLE_HEADING);
    put_string(text);
    finish_area(AREA_SCREEN);
}

// The legend's lines as a table: the keys right-aligned before their action,
// every line as wide as the longest, a blank at either end. An action with
// no key gets no line.
std::vector<std::string> legend_lines(const KeyLegend& legend)
{
    size_t keys_width = 0;
    for (const KeyLegendEntry& entry : legend)
        keys_width = std::max(keys_width, entry.keys.size());
    std::vector<std::string> lines;
    for (const KeyLegendEntry& entry : legend) {
        if (entry.keys.empty())
            continue;
        std::string line(keys_width + 1 - entry.keys.size(), ' ');
        line += entry.keys + " " + std::string(entry.action);
        line.resize(keys_width + LEGEND_ACTION_WIDTH + 3, ' ');
        lines.push_back(line);
    }
    return lines;
}

bool field_rows_empty(int player, int first, int count)
{
    const FieldRows& rows = game_player(player).rows;
    return std::all_of(rows.begin() + first, rows.begin() + first + count, [](FieldRow row) { return row == 0; });
}

BindingCode binding_set_of(int player)
{
    if (!is_two_player_game())
        return 0;
    return player == 2 ? BIND_PLAYER2 : BIND_PLAYER1;
}

// A legend never covers settled cells: where they stand, it is left out.
void show_key_legend(int player)
{
    std::vector<std::string> lines = legend_lines(key_legend(binding_set_of(player)));
    if (!field_rows_empty(player, LEGEND_FIELD_ROW, static_cast<int>(lines.size())))
        return;
    for (size_t i = 0; i < lines.size(); ++i)
        show_field_text(player, LEGEND_FIELD_ROW + static_cast<int>(i), lines[i].c_str(), false);
}

// The colour of the single-player panel changes with every level.
int level_colour() { return game_player(1).level % 6 + 1; }

void bold_unless_light_background()
{
    attr_normal();
    if (!(terminal.flags & TERM_LIGHT_BG))
        attr_bold();
}

// Three boxes of ░ stacked below the top line the caller drew: rows 1..12.
void draw_panel_boxes(int inner_width)
{
    for (int r = 0; r <= 8; r += 4)
        draw_frame("\\xhNx\\3tqNu", inner_width, 0, r);
}

void draw_marker_line()
{
    set_style(STYLE_MARKER);
    put_repeat('-', 9);
    attr_normal();
}

void put_top_score_entry(int place, int32_t score)
{
    char line[16];
    std::snprintf(line, sizeof line, "%d.%s%06ld", place, score < 1000000 ? " " : "",
                  static_cast<long>(score));
    put_string(line);
}

}  // namespace

void draw_panel()
{
    int colour = level_colour();
    select_area(AREA_PANEL, 0, 0);
    // A solid block colour: the lines stand in the bright shade on the dark one.
    set_cell_colour(colour);
    draw_frame_line("lqNu", 8);
    draw_panel_boxes(8);
    if (is_tall()) {
        move_to(0, 12);
        put_char(DRAWING_FLAG | 'm');
        draw_labels("Score", 1);
    } else {
        move_to(0, 13);
        draw_frame_line("xhNx", 8);
        draw_labels("Score", 1);
        move_to(2, 13);
        put_string(" Next ");
    }
    draw_panel_numbers();

    set_panel_text_style(colour);
    if (is_tall()) {
        draw_frame("\\x\\6x", 6, 9, 12);
    } else {
        // The next-piece preview area lies inside this box, at rows 15 and 16.
        draw_frame("\\x Nx\\3mqNu", 8, 0, 13);
        draw_frame("\\x\\x", 0, 9, 17);
    }

    int top = field_top_row();
    select_area(AREA_SCREEN, 0, top);
    set_panel_text_style(colour);
    draw_side_line(field_column(1, FIELD_WIDTH) + 1, top, FIELD_HEIGHT);
}

void draw_labels(const char* first, int x)
{
    const char* labels[] = {first, "Level", "Lines"};
    set_layout_level(game_player(1).level);
    set_style(STYLE_LEVEL_LABELS);
    for (int i = 0; i < 3; ++i) {
        move_to(x, 1 + 4 * i);
        put_string((std::string(" ") + labels[i] + " ").c_str());
    }
}

void set_panel_text_style(int colour)
{
    if (terminal.flags & TERM_MONO)
        attr_normal();
    else
        set_style(STYLE_TEXT + colour);
}

void draw_panel_numbers()
{
    const Player& player = game_player(1);
    bold_unless_light_background();
    move_to(1, 2);
    put_long(" %06ld ", player.score % 1000000);
    move_to(3, 6);
    put_number(" %02d ", player.level);
    move_to(3, 10);
    put_number(" %03d ", player.lines);
}

void draw_two_player_panel()
{
    select_area(AREA_PANEL, 0, 0);
    set_cell_colour(4);
    draw_frame_line("tqNu", 10);
    draw_panel_boxes(10);
    draw_labels("Wins", 3);
    draw_player_numbers(1);
    draw_player_numbers(2);
    // Rows 13..19 stay empty for the garbage meters.
    set_panel_text_style(4);
    draw_frame("\\x Nx\\6x Nx", 10, 0, 12);
}

void draw_player_numbers(int player)
{
    const Player& p = game_player(player);
    bold_unless_light_background();
    move_to(player == 1 ? 2 : 7, 2);
    // In a match the score field counts the wins in its low 16 bits.
    put_number(" %d ", static_cast<int16_t>(p.score & 0xFFFF));
    int x = player == 1 ? 1 : 7;
    move_to(x, 6);
    put_number(" %02d ", p.level);
    move_to(x, 10);
    put_number(" %02d ", p.lines);
}

void update_panel(int player, bool full)
{
    select_area(AREA_PANEL, 1, 2);
    if (is_two_player_game()) {
        draw_player_numbers(player);
    } else {
        if (full)
            draw_panel();
        else
            draw_panel_numbers();
        draw_top_scores();
        keep_piece_counts();
        draw_statistics();
    }
    finish_area(AREA_PANEL);
}

void draw_top_scores()
{
    if (terminal.screen_columns < 47 || highscore_table_empty())
        return;
    select_area(AREA_TOP_SCORES, 0, 0);
    set_style(STYLE_HEADING);
    put_string("Top Scores");
    attr_normal();

    // The marker shows where the running score would enter the table; a tie
    // places it below the entry.
    int32_t running = game_player(1).score;
    bool marker_drawn = false;
    int i = 0;
    while (i < TOP_SCORES_SHOWN && highscore_table[i].score != 0) {
        new_line(0);
        if (!marker_drawn && running > highscore_table[i].score) {
            draw_marker_line();
            marker_drawn = true;
            continue;
        }
        put_top_score_entry(i + 1, highscore_table[i].score);
        ++i;
    }
    if (!marker_drawn) {
        new_line(0);
        // Clearing the line removes a marker drawn there before.
        if (enters_highscores(running))
            draw_marker_line();
        else
            clear_to_eol();
    }
    finish_area(AREA_TOP_SCORES);
}

void draw_statistics()
{
    if (terminal.screen_columns < 45)
        return;
    select_area(AREA_STATS, 1, 0);
    int sum = 0;
    for (int k = 0; k < PIECE_TYPES; ++k) {
        // Read block_chars after set_cell_colour: the zk styles change them.
        int colour = drawing.piece_colours[k];
        set_cell_colour(colour);
        put_char(drawing.block_chars[0]);
        bool letter_style = set_block_letter_style(colour);
        put_char("IJLOSTZ"[k]);
        if (letter_style)
            set_cell_colour(colour);
        put_char(drawing.block_chars[1]);
        attr_normal();
        put_number(" %03d", drawing.shown_piece_counts[k]);
        new_line(1);
        sum += drawing.shown_piece_counts[k];
    }
    put_string("  -----");
    new_line(0);
    put_number("Sum %04d", static_cast<int16_t>(sum));
    finish_area(AREA_STATS);
}

void keep_piece_counts()
{
    drawing.shown_piece_counts = current_game->piece_counts;
}

void draw_single_screen()
{
    draw_field_frame(1);
    finish_area(AREA_SCREEN);
    if (current_game->state != GAME_PAUSED)
        draw_field(1, FIELD_HEIGHT - 1);   // paused: the caller shows the pause
    draw_panel();
    draw_top_scores();
    draw_statistics();
    finish_area(AREA_PANEL);
}

void draw_two_player_screen()
{
    draw_field_frame(1);
    draw_field_frame(2);
    draw_outer_lines();
    finish_area(AREA_SCREEN);
    draw_field(1, FIELD_HEIGHT - 1);
    draw_field(2, FIELD_HEIGHT - 1);
    draw_two_player_panel();
    finish_area(AREA_PANEL);
}

void show_field_message(int player, const char* text, bool highlight)
{
    show_field_text(player, MESSAGE_FIELD_ROW, text, highlight);
}

void show_field_note(int player, const char* text)
{
    show_field_text(player, NOTE_FIELD_ROW, text, false);
    finish_area(AREA_SCREEN);
    park_cursor();
}

void show_press_key()
{
    show_field_message(1, "PRESS KEY", true);
    show_key_legend(1);
    if (is_two_player_game()) {
        show_field_message(2, "PRESS KEY", true);
        show_key_legend(2);
    }
    park_cursor();
}

void hide_press_key()
{
    draw_field(1, LEGEND_LAST_ROW);
    if (is_two_player_game())
        draw_field(2, LEGEND_LAST_ROW);
    park_cursor();
}

// The field blanked, so a pause shows no piece to plan with, and the
// pause texts on it.
void show_paused_field(int player, const char* question)
{
    int left = field_column(player, 0);
    int top = field_top_row();
    select_area(AREA_SCREEN, left, top);
    set_cell_colour(0);
    for (int r = 0; r < FIELD_HEIGHT; ++r) {
        move_to(left, top + r);
        for (int c = 0; c < FIELD_WIDTH; ++c)
            draw_empty_cell(player, c);
    }
    show_field_message(player, "-- PAUSE --", true);
    if (!question) {
        for (const FieldText& line : PAUSE_KEY_LINES)
            show_field_text(player, line.row, line.text, false);
        return;
    }
    show_field_text(player, QUESTION_ROW, question, true);
    for (const FieldText& line : QUESTION_KEY_LINES)
        show_field_text(player, line.row, line.text, false);
}

void show_pause_screen(const char* question)
{
    show_paused_field(1, question);
}

void show_match_pause(const char* question)
{
    show_paused_field(1, question);
    show_paused_field(2, question);
    finish_area(AREA_SCREEN);
    park_cursor();
}

void show_match_result(int winner)
{
    for (int p = 1; p <= 2; ++p) {
        int area = player_field_area(p);
        select_area(area, 4, 2);
        attr_normal();
        set_style(STYLE_HEADING);
        draw_box(4, 2, 12, 3, nullptr);
        move_to(6, 3);
        if (winner) {
            put_string("YOU ");
            put_string(p == winner ? "WIN!" : "LOSE");
        } else {
            put_string("  DRAW  ");
        }
        finish_area(area);
    }
    park_cursor();
}

void draw_player_tag(int number, int x, int y)
{
    draw_frame("\\l\\x", 0, x + 1, y - 1);
    move_to(x, y + 2);
    put_char(static_cast<DrawChar>('0' + number));
    draw_frame("P\\x\\2m", 0, x + 1, y + 2);
}
