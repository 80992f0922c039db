#pragma once
// Text graphics: the frame-drawing language, boxes, the playfield with its
// pieces, preview, drop indicator and garbage meter, and the panels and
// messages of the game screens and the title.
//
// Frame language: a lower-case letter is a line-drawing letter, a space
// right after one is drawn flagged too, anything else is plain; a letter
// followed by 'N' is repeated n times in all. A multi-line frame string
// separates lines with backslashes; a digit 1..9 after a backslash repeats
// the line that many times. Every playfield cell is two columns wide.

#include "game/game.h"   // up: the game record (Player, Piece) is what gets drawn; only the loops call drawing
#include "terminal/terminal.h"

#include <array>
#include <cstdint>


// Drawing globals.
struct DrawingState {
    // left and right half of a filled cell: dark and light shade
    std::array<DrawChar, 2> block_chars = {DRAWING_FLAG | 'a', DRAWING_FLAG | 'h'};
    DrawChar bg_dot = 0;                   // dot of empty cells; 0 unset, ' ' none
    std::array<uint8_t, PIECE_TYPES> piece_colours = PIECE_COLOURS;  // shown colour by PieceType
    std::array<uint8_t, 2> drop_style = {STYLE_FRAME, STYLE_FRAME};  // style of each player's indicator '*'
    bool repaint_guard = false;            // set while finish_area repaints a field
    std::array<Piece, 2> previews{};       // what each next-piece box shows; shape 0: empty
    // The statistics as the panel shows them: the game counts a piece when it
    // shows as next, the panel catches up when a piece locks.
    std::array<uint8_t, PIECE_TYPES> shown_piece_counts{};
};

inline DrawingState drawing{};

void reset_drawing();   // the start-up values above

// The appearance chosen by the configuration, the command line and the
// menus; the zk styles also change block_chars per colour while drawing.
void set_block_chars(DrawChar left, DrawChar right);
void set_bg_dot(DrawChar dot);                    // ' ': no dots
void default_bg_dot();                            // the centred dot, when no setting chose one
void set_piece_colour(int type, int colour);      // type: PieceType, colour 1..7

// Frame language and boxes.
void draw_frame_line(const char* s, int n);
void draw_frame(const char* s, int n, int x, int y);
void draw_box(int x, int y, int width, int rows, const char* title);

// Cells, pieces and the field. Player is 1 or 2.
enum DrawMode : uint8_t {
    DRAW_FALLING = 0,   // the look of the falling piece
    DRAW_SETTLED = 1,   // the plain look of settled cells
    DRAW_ERASE = 2,     // empty cells where the shape has cells
};
inline int player_field_area(int player) { return player == 2 ? AREA_FIELD_2 : AREA_FIELD_1; }
void set_cell_colour(int colour);
void draw_pattern(Shape shape, int colour, int x, int y);
void draw_empty_cell(int player, int c);
void draw_row(int player, int r);
void draw_piece(int player, Shape shape, int x, int y, int mode);  // mode: a DrawMode
void draw_field(int player, int top);
void finish_area(int area);
void end_drawing_step(int player);   // finish the player's field area, park the cursor
void draw_field_frame(int player);
int draw_side_line(int x, int y, int rows);
void draw_outer_lines();
void draw_next_piece(int player, const Piece* piece);
void redraw_next_pieces();   // each next-piece box again as it was last drawn
void update_drop_indicator(int player, int direction);
// As update_drop_indicator, for the piece as it stood before a move.
void update_drop_indicator_for(int player, const Piece& piece, int direction);
void draw_drop_indicator(int player, int from, int to, int width, int after);
void reset_drop_indicator(int player);
void draw_garbage_meter(int player, int count);

// Game screen panels, messages and the title.
void draw_single_screen();   // paused: without the field, for the pause drawn after
void draw_two_player_screen();
void update_panel(int player, bool full);
void draw_panel();
void draw_panel_numbers();
void draw_labels(const char* first, int x);
void set_panel_text_style(int colour);
void draw_two_player_panel();
void draw_player_numbers(int player);
void draw_top_scores();
void draw_statistics();      // the shown piece counts
void keep_piece_counts();    // the statistics show the game's counts as they are now, from the next draw on
void show_field_message(int player, const char* text, bool highlight);
void show_field_note(int player, const char* text);   // a notice near the field's foot, after a game
void show_press_key();   // on each field, with the key legend of its player where its rows are empty
void hide_press_key();   // the field rows under "PRESS KEY" and the legend drawn again
// The pauses: question null gives the keys that end a pause, else the
// question a leave or quit key asked ("Esc again leaves").
void show_pause_screen(const char* question);
void show_paused_field(int player, const char* question);   // the field blanked, with the pause texts
void show_match_pause(const char* question);                // both fields paused
void show_match_result(int winner);   // 0: a draw
void draw_player_tag(int number, int x, int y);
void show_title();
void hide_title();
void draw_logo(int x, int y);
void draw_version_title(int x, int y);
